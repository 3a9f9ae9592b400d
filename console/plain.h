// SPDX-License-Identifier: MIT
// The front end for pipes and scripts: keys are the bytes of an input stream, and the screen
// is written as text frames.
#pragma once

#include <iconv.h>

#include <cstdio>
#include <string>

#include "console/console.h"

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

class PlainFrontend : public Frontend {
 public:
  PlainFrontend(FILE *keys, FILE *out, FILE *errors);
  int waitForKey(const Screen &screen) override;
  void finish(const Screen &screen) override;
  void report(const char *message) override;
  void explain(const char *text) override;

 private:
  void writeFrameIfChanged(const Screen &screen);
  // Writes the frames held back, whole, and flushes the stream.
  void writeHeldFrames();
  // Whether the next key is there already, so that reading it cannot wait for a person.
  bool keyWaiting() const;

  FILE *keys_;
  FILE *out_;
  FILE *errors_;
  GlyphWriter writer_;
  // The frames not yet written: while keys are waiting to be read, no one waits for a frame,
  // and they go out together. Kept, so that its room is not asked for again.
  std::string frame_;
  std::string explanations_;  // written after the last frame, below the message
  Screen lastFrame_;
  bool anyFrame_ = false;
};

// Appends one frame: 25 lines of glyphs without trailing blanks, then a line holding a form
// feed.
void appendFrame(std::string &out, const Screen &screen, const GlyphWriter &writer);

// A write to the screen's stream failed: says so with the system's reason on `errors` and
// ends the process with status 1, for a script must not take lost frames for a played quiz.
[[noreturn]] void outputFailed(FILE *errors, int error);

}  // namespace console
