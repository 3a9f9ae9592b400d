// SPDX-License-Identifier: MIT
// The front end for pipes and scripts: keys are the bytes of an input stream, and the screen
// is written as text frames.
#pragma once

#include <cstdio>
#include <string>

#include "console/console.h"
#include "text/output.h"

namespace console {

class PlainFrontend : public Frontend {
 public:
  PlainFrontend(FILE *keys, FILE *out, FILE *errors);
  int waitForKey(const Screen &screen) override;
  void finish(const Screen &screen) override;
  void report(const char *message) override;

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
  Screen lastFrame_;
  bool anyFrame_ = false;
};

// Appends one frame: 25 lines of glyphs without trailing blanks, then a line holding a form
// feed.
void appendFrame(std::string &out, const Screen &screen, const GlyphWriter &writer);

}  // namespace console
