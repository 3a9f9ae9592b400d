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
  // The bytes that show the glyph of a CP437 byte, looked up in a table made once.
  const std::string &glyph(unsigned char byte) const { return glyphs_[byte]; }
  // Appends the glyphs of `count` CP437 bytes.
  void appendGlyphs(std::string &out, const unsigned char *bytes, int count) const;

 private:
  iconv_t converter_;  // (iconv_t)-1: UTF-8 is written as it is
  std::string glyphs_[256];
  // The same glyphs, each in a fixed slot, for copying a row without a call per cell; only
  // when every glyph fits its slot.
  static constexpr size_t kSlot = 4;
  bool slotted_ = true;
  bool asciiAsIs_ = true;  // the printable ASCII bytes are their own glyphs
  unsigned char slotLength_[256];
  char slots_[256][kSlot];
};

// A write to the screen's stream failed: says so with the system's reason on `errors` and
// ends the process with status 1, for a script must not take lost frames for a played quiz.
[[noreturn]] void outputFailed(FILE *errors, int error);

}  // namespace console
