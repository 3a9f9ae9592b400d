// SPDX-License-Identifier: MIT
// Glyphs for the locale's character set, and the end of the process when output is lost.
#include "text/output.h"

#include <langinfo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "text/cp437.h"
#include "text/reasons.h"
#include "text/utf8.h"

namespace console {
namespace {

// Turns CP437 bytes and UTF-8 characters into bytes of the locale's character set. The constructor
// settles on a converter or none and runs all 256 glyphs through encode once, so appending glyphs
// later is only a table look-up, while appendCharacter converts on demand. Even the const methods
// change the converter's state, which convertOne therefore resets before each character.
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// Converts one character; false where the character set has no form for it, or only one that a
// terminal would take for a control.
bool convertOne(std::string &out, iconv_t converter, const char *utf8, size_t length) {
  char buffer[16];
  char *in = const_cast<char *>(utf8);
  char *result = buffer;
  size_t inLeft = length;
  size_t outLeft = sizeof buffer;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  // The result goes to the local buffer first, so a refused character leaves `out` as it was.
  if (iconv(converter, &in, &inLeft, &result, &outLeft) == static_cast<size_t>(-1) ||
      isEightBitControl(buffer, static_cast<size_t>(result - buffer))) {
    return false;
  }
  out.append(buffer, result - buffer);
  return true;
}

}  // namespace

bool writesUtf8(const char *charset) {
  // The C locale's ASCII is a subset of UTF-8; writing UTF-8 there keeps umlauts readable.
  return std::strcmp(charset, "UTF-8") == 0 || std::strcmp(charset, "ANSI_X3.4-1968") == 0;
}

bool isEightBitControl(const char *bytes, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const unsigned char byte = static_cast<unsigned char>(bytes[i]);
    if (byte >= 0x80 && byte <= 0x9F) return true;
  }
  return false;
}

GlyphWriter::GlyphWriter() : GlyphWriter(nl_langinfo(CODESET)) {}

// ASCII gets no converter but leaves utf8_ false: encode then passes UTF-8 through, while
// appendCharacter refuses. A failed iconv_open yields the same value as kNoConverter and so
// behaves the same way.
GlyphWriter::GlyphWriter(const char *charset)
    : converter_(writesUtf8(charset) ? kNoConverter : iconv_open(charset, "UTF-8")),
      utf8_(std::strcmp(charset, "UTF-8") == 0) {
  for (int byte = 0; byte < 256; ++byte) {
    std::string utf8;
    appendUtf8(utf8, cp437ToUnicode(static_cast<unsigned char>(byte)));
    glyphs_[byte] = encode(utf8);
    // In UTF-8 the box-drawing glyphs take three bytes, so longest_ becomes 3 and roomToAppend(80)
    // answers 240.
    longest_ = std::max(longest_, glyphs_[byte].size());
  }
}

void GlyphWriter::appendGlyphs(std::string &out, const unsigned char *bytes, int count) const {
  for (int i = 0; i < count; ++i) out += glyphs_[bytes[i]];
}

std::string GlyphWriter::glyphs(const char *cp437) const {
  std::string out;
  appendGlyphs(out, reinterpret_cast<const unsigned char *>(cp437),
               static_cast<int>(std::strlen(cp437)));
  return out;
}

bool GlyphWriter::appendCharacter(std::string &out, const char *utf8, size_t length) const {
  if (converter_ != kNoConverter) return convertOne(out, converter_, utf8, length);
  if (!utf8_) return false;
  out.append(utf8, length);
  return true;
}

size_t GlyphWriter::roomToAppend(int count) const {
  return static_cast<size_t>(count) * longest_;
}

GlyphWriter::~GlyphWriter() {
  if (converter_ != kNoConverter) iconv_close(converter_);
}

std::string GlyphWriter::encode(const std::string &utf8Row) const {
  if (converter_ == kNoConverter) return utf8Row;
  std::string out;
  for (size_t i = 0; i < utf8Row.size();) {
    size_t length = utf8::sequenceLength(static_cast<unsigned char>(utf8Row[i]));
    // A character that cannot be converted becomes one '?', however many bytes it had.
    if (!convertOne(out, converter_, utf8Row.data() + i, length)) out += '?';
    i += length;
  }
  return out;
}

void outputFailed(FILE *errors, int error) {
  const std::string line = GlyphWriter().encode(
      std::string("typwahl: Fehler beim Schreiben der Ausgabe: ") + reasonOf(error) + "\n");
  std::fputs(line.c_str(), errors);
  // _Exit runs no destructors or exit handlers and need not flush streams, so the message could be
  // lost without this.
  std::fflush(errors);
  std::_Exit(1);
}

}  // namespace console
