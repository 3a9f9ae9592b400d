// SPDX-License-Identifier: MIT
// The plain front end: frames written as text in the locale's character set, keys read as the
// bytes of a stream.
#include "console/plain.h"

#include <langinfo.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/cp437.h"
#include "console/reasons.h"
#include "console/utf8.h"

namespace console {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

bool writesUtf8(const char *charset) {
  // The C locale's ASCII is a subset of UTF-8; writing UTF-8 there keeps umlauts readable.
  return std::strcmp(charset, "UTF-8") == 0 || std::strcmp(charset, "ANSI_X3.4-1968") == 0;
}

// Converts one character; '?' where the character set has no form for it.
void appendConverted(std::string &out, iconv_t converter, const char *utf8, size_t length) {
  char buffer[16];
  char *in = const_cast<char *>(utf8);
  char *result = buffer;
  size_t inLeft = length;
  size_t outLeft = sizeof buffer;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter, &in, &inLeft, &result, &outLeft) == static_cast<size_t>(-1)) {
    out += '?';
    return;
  }
  out.append(buffer, result - buffer);
}

}  // namespace

GlyphWriter::GlyphWriter() : GlyphWriter(nl_langinfo(CODESET)) {}

GlyphWriter::GlyphWriter(const char *charset)
    : converter_(writesUtf8(charset) ? kNoConverter : iconv_open(charset, "UTF-8")) {
  for (int byte = 0; byte < 256; ++byte) {
    std::string utf8;
    appendUtf8(utf8, cp437ToUnicode(static_cast<unsigned char>(byte)));
    glyphs_[byte] = encode(utf8);
  }
}

GlyphWriter::~GlyphWriter() {
  if (converter_ != kNoConverter) iconv_close(converter_);
}

std::string GlyphWriter::encode(const std::string &utf8Row) const {
  if (converter_ == kNoConverter) return utf8Row;
  std::string out;
  for (size_t i = 0; i < utf8Row.size();) {
    size_t length = utf8::sequenceLength(static_cast<unsigned char>(utf8Row[i]));
    appendConverted(out, converter_, utf8Row.data() + i, length);
    i += length;
  }
  return out;
}

namespace {

void appendRow(std::string &out, const Screen &screen, int row, int end,
               const GlyphWriter &writer) {
  for (int column = 1; column <= end; ++column) out += writer.glyph(screen.cell(column, row));
  out += '\n';
}

}  // namespace

void appendFrame(std::string &out, const Screen &screen, const GlyphWriter &writer) {
  for (int row = 1; row <= Screen::kRows; ++row) {
    appendRow(out, screen, row, screen.rowLength(row), writer);
  }
  out += "\f\n";
}

void appendShortFrame(std::string &out, const Screen &screen, const GlyphWriter &writer) {
  for (int row : screen.readableRows()) {
    appendRow(out, screen, row, row == 0 ? 0 : screen.rowLength(row), writer);
  }
  out += '\n';
}

void outputFailed(FILE *errors, int error) {
  const std::string line = GlyphWriter().encode(
      std::string("typwahl: Fehler beim Schreiben der Ausgabe: ") + reasonof(error) + "\n");
  std::fputs(line.c_str(), errors);
  std::fflush(errors);
  std::_Exit(1);
}

PlainFrontend::PlainFrontend(FILE *keys, FILE *out, FILE *errors)
    : keys_(keys), out_(out), errors_(errors) {
  // Room for the largest frame at once, so that no later frame asks for memory: every cell in
  // the longest glyph, a line end a row, and the form feed's line.
  size_t longest = 0;
  for (int byte = 0; byte < 256; ++byte) {
    longest = std::max(longest, writer_.glyph(static_cast<unsigned char>(byte)).size());
  }
  frame_.reserve(Screen::kRows * (Screen::kColumns * longest + 1) + 2);
}

void PlainFrontend::writeFrameIfChanged(const Screen &screen) {
  if (anyFrame_ && screen.sameCells(lastFrame_)) return;
  frame_.clear();
  if (shortFrames_) {
    appendShortFrame(frame_, screen, writer_);
  } else {
    appendFrame(frame_, screen, writer_);
  }
  errno = 0;
  if (std::fwrite(frame_.data(), 1, frame_.size(), out_) != frame_.size() ||
      std::fflush(out_) != 0) {
    const int error = errno != 0 ? errno : EIO;
    // What was to follow the last frame on standard error (why the file could not be read)
    // comes first: it says more than the failed write.
    std::fputs(explanations_.c_str(), errors_);
    outputFailed(errors_, error);
  }
  lastFrame_ = screen;
  anyFrame_ = true;
}

int PlainFrontend::waitForKey(const Screen &screen) {
  writeFrameIfChanged(screen);
  int key = std::getc(keys_);
  // A closed keyboard ends the quiz as the key 0 does, never leaving it waiting.
  return key == EOF ? '0' : key;
}

void PlainFrontend::finish(const Screen &screen) {
  writeFrameIfChanged(screen);
  std::fputs(explanations_.c_str(), errors_);
  std::fflush(errors_);
  explanations_.clear();
}

void PlainFrontend::report(const char *message) {
  std::string text = writer_.encode(cp437ToUtf8(message));
  std::fprintf(errors_, "%s\n", text.c_str());
  std::fflush(errors_);
}

void PlainFrontend::explain(const char *text) {
  explanations_ += text;
  explanations_ += '\n';
}

}  // namespace console
