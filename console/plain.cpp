#include "plain.h"

#include <iconv.h>
#include <langinfo.h>

#include <cstring>

#include "cp437.h"

namespace console {
namespace {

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

size_t utf8Length(unsigned char lead) {
  return lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
}

}  // namespace

GlyphWriter::GlyphWriter() : GlyphWriter(nl_langinfo(CODESET)) {}

GlyphWriter::GlyphWriter(const char *charset) {
  if (!writesUtf8(charset)) charset_ = charset;
}

std::string GlyphWriter::encode(const std::string &utf8Row) const {
  if (charset_.empty()) return utf8Row;
  iconv_t converter = iconv_open(charset_.c_str(), "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) return utf8Row;
  std::string out;
  for (size_t i = 0; i < utf8Row.size();) {
    size_t length = utf8Length(static_cast<unsigned char>(utf8Row[i]));
    appendConverted(out, converter, utf8Row.data() + i, length);
    i += length;
  }
  iconv_close(converter);
  return out;
}

std::string frameText(const Screen &screen, const GlyphWriter &writer) {
  std::string text;
  for (int row = 1; row <= Screen::kRows; ++row) {
    text += writer.encode(screen.rowText(row));
    text += '\n';
  }
  text += "\f\n";
  return text;
}

PlainFrontend::PlainFrontend(FILE *keys, FILE *out, FILE *errors)
    : keys_(keys), out_(out), errors_(errors) {}

void PlainFrontend::writeFrameIfChanged(const Screen &screen) {
  if (anyFrame_ && screen.sameCells(lastFrame_)) return;
  std::string text = frameText(screen, writer_);
  std::fwrite(text.data(), 1, text.size(), out_);
  std::fflush(out_);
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
}

void PlainFrontend::report(const char *message) {
  std::string text = writer_.encode(cp437ToUtf8(message));
  std::fprintf(errors_, "%s\n", text.c_str());
  std::fflush(errors_);
}

}  // namespace console
