// SPDX-License-Identifier: MIT
// The front end for reading the quiz line by line, as a screen reader, a braille display or a
// log does: the quiz's logical items written as lines of plain text, and never the screen.
#pragma once

#include <cstdio>
#include <string>

#include "console/console.h"
#include "text/output.h"

namespace console {

class LineFrontend : public Frontend {
 public:
  // Keys come from `keys`: at a terminal one press at a time, at once and without echo, with
  // the terminal's modes given back on every way out; from any other stream one byte a key,
  // as in plain mode. The lines go to `out`, failures to `errors`.
  LineFrontend(FILE *keys, FILE *out, FILE *errors);
  ~LineFrontend() override;
  LineFrontend(const LineFrontend &) = delete;
  LineFrontend &operator=(const LineFrontend &) = delete;

  int waitForKey(const Screen &screen) override;
  void finish(const Screen &screen) override;
  void report(const char *message) override;
  void checkSignals() override;
  bool tellsItems() const override { return true; }
  void say(const char *text) override;
  void ask(const char *prompt) override;
  void echo(const char *key) override;
  void sayAsFiled(const char *cp437, const char *filed) override;

 private:
  void append(const char *cp437);
  void appendItem(const char *cp437, const char *filed);
  void endOpenLine();
  void openPrompt();
  void closePrompt();
  void flush();
  int readTerminalKey();
  [[noreturn]] void leave(int signal);
  void leaveIfSignalled();

  FILE *keys_;
  FILE *out_;
  FILE *errors_;
  GlyphWriter writer_;
  std::string pending_;  // written at the next wait, at the end or before a failure
  std::string rows_;     // the item being said, wrapped
  bool promptOpen_ = false;
  bool terminal_ = false;  // the keys come from a terminal in raw mode
  bool finished_ = false;
  bool resumed_ = false;  // back from a stop with the prompt open: the key w is next
};

// The key that says the question again; a wait that ends a stop returns it.
constexpr int kRepeatKey = 'w';

// `cp437` into `rows`, in rows of at most `columns` characters, broken at blanks (left out) but
// never between a number and its %, a word longer than a row cut, an answer's continuation rows
// under its text; whole where `columns` is 0.
void wrap(const char *cp437, int columns, std::string &rows);

}  // namespace console
