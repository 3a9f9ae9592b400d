// SPDX-License-Identifier: MIT
// Writing the program's text to a stream: glyphs in the locale's character set, and the one way
// a failed write ends the process. Every front end and the authors' check write through it.
#pragma once

#include <iconv.h>

#include <cstddef>
#include <cstdio>
#include <string>

namespace console {

// How glyphs are written: UTF-8, or the locale's own character set with '?' for what it lacks.
class GlyphWriter {
 public:
  // Writes for the character set of the current locale.
  GlyphWriter();
  // Writes for `charset`, a name that iconv knows.
  explicit GlyphWriter(const char *charset);
  ~GlyphWriter();
  GlyphWriter(const GlyphWriter &) = delete;
  GlyphWriter &operator=(const GlyphWriter &) = delete;

  std::string encode(const std::string &utf8Row) const;
  // Appends the UTF-8 character of `length` bytes at `utf8` in the locale's character set;
  // false, appending nothing, where that set has no form for it (ASCII has none beyond it).
  bool appendCharacter(std::string &out, const char *utf8, size_t length) const;
  // The bytes that show the glyph of a CP437 byte, looked up in a table made once.
  const std::string &glyph(unsigned char byte) const { return glyphs_[byte]; }
  // The glyphs of a CP437 text.
  std::string glyphs(const char *cp437) const;
  // Appends the glyphs of `count` CP437 bytes.
  void appendGlyphs(std::string &out, const unsigned char *bytes, int count) const;
  // The most room beyond its size that `out` needs while the glyphs of `count` bytes are
  // appended, for a caller that must not let it ask for memory.
  size_t roomToAppend(int count) const;

 private:
  iconv_t converter_;  // (iconv_t)-1: UTF-8 is written as it is
  bool utf8_;          // the locale's character set is UTF-8 itself, not ASCII
  std::string glyphs_[256];
  size_t longest_ = 0;  // bytes of the longest glyph
};

// Whether text for `charset` is UTF-8 as it stands: UTF-8 itself, and the C locale's ASCII.
bool writesUtf8(const char *charset);

// Whether the bytes of one character in a character set other than UTF-8 hold one from 0x80 to
// 0x9F, which a terminal taking 8-bit controls reads as one (0x9B as CSI) rather than as text.
bool isEightBitControl(const char *bytes, size_t length);

// A write to the screen's stream failed: says so with the system's reason on `errors` and
// ends the process with status 1, for a script must not take lost frames for a played quiz.
[[noreturn]] void outputFailed(FILE *errors, int error);

}  // namespace console
