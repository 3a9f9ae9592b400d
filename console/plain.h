// The front end for pipes and scripts: keys are the bytes of an input stream, and the screen
// is written as text frames.
#pragma once

#include <cstdio>
#include <string>

#include "console.h"

namespace console {

// How glyphs are written: UTF-8, or the locale's own character set with '?' for what it lacks.
class GlyphWriter {
 public:
  // Writes for the character set of the current locale.
  GlyphWriter();
  // Writes for `charset`, a name that iconv knows.
  explicit GlyphWriter(const char *charset);
  std::string encode(const std::string &utf8Row) const;

 private:
  std::string charset_;  // empty: write UTF-8 as it is
};

class PlainFrontend : public Frontend {
 public:
  PlainFrontend(FILE *keys, FILE *out, FILE *errors);
  int waitForKey(const Screen &screen) override;
  void finish(const Screen &screen) override;
  void report(const char *message) override;

 private:
  void writeFrameIfChanged(const Screen &screen);

  FILE *keys_;
  FILE *out_;
  FILE *errors_;
  GlyphWriter writer_;
  Screen lastFrame_;
  bool anyFrame_ = false;
};

// One frame: 25 lines of glyphs without trailing blanks, then a line holding a form feed.
std::string frameText(const Screen &screen, const GlyphWriter &writer);

}  // namespace console
