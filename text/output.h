// SPDX-License-Identifier: MIT
// Writing the program's text to a stream: glyphs in the locale's character set, and the one way
// a failed write ends the process. Every front end and the authors' check write through it.
#pragma once

#include <iconv.h>

#include <cstddef>
#include <cstdio>
#include <string>

namespace console {

// Whether `byte`, as a character of an 8-bit character set, is one that a terminal may take for
// a C1 control (0x80 to 0x9F); such a character is written as '?'.
inline bool isC1Byte(unsigned char byte) {
  return byte >= 0x80 && byte <= 0x9F;
}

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
  // The bytes that show the glyph of a CP437 byte, looked up in a table made once.
  const std::string &glyph(unsigned char byte) const { return glyphs_[byte]; }
  // Appends the glyphs of `count` CP437 bytes.
  void appendGlyphs(std::string &out, const unsigned char *bytes, int count) const;
  // The most room beyond its size that `out` needs while the glyphs of `count` bytes are
  // appended, for a caller that must not let it ask for memory.
  size_t roomToAppend(int count) const;

 private:
  iconv_t converter_;  // (iconv_t)-1: UTF-8 is written as it is
  std::string glyphs_[256];
  // The same glyphs, each in a fixed slot, for copying a row without a call per cell; only
  // when every glyph fits its slot.
  static constexpr size_t kSlot = 4;
  static constexpr size_t kBlockSlack = 16;
#if defined(__SSE2__)
  // Appends the glyphs of the cells from `from` on, sixteen at a time, at `to`, which has room
  // for a slot a cell and kBlockSlack bytes; returns the first cell not appended.
  int appendMixedBlocks(char *&to, const unsigned char *bytes, int from, int count) const;
#endif
  bool slotted_ = true;
  bool asciiAsIs_ = true;  // the printable ASCII bytes are their own glyphs
  unsigned char slotLength_[256];
  char slots_[256][kSlot];
};

// A write to the screen's stream failed: says so with the system's reason on `errors` and
// ends the process with status 1, for a script must not take lost frames for a played quiz.
[[noreturn]] void outputFailed(FILE *errors, int error);

}  // namespace console
