// SPDX-License-Identifier: MIT
// The text console the quiz writes to and reads keys from: one screen model, shown to a person
// by a front end.
#pragma once

#include <cstdio>
#include <string>

#include "console/screen.h"

namespace console {

// A key that arrives as more than one byte (cursor and function keys); no dialogue accepts it.
constexpr int kOtherKey = -1;

// Shows the screen model to a person and delivers the keys.
class Frontend {
 public:
  virtual ~Frontend() = default;
  // The program is about to wait: show the screen, then return the next key, a byte 0..255 or
  // kOtherKey.
  virtual int waitForKey(const Screen &screen) = 0;
  // The program ends: leave the last screen where the person can read it.
  virtual void finish(const Screen &screen) = 0;
  // A failure message in CP437, beyond the screen where the front end has a place for it.
  virtual void report(const char *message) { (void)message; }
  // A line for standard error beside that message, in the locale's own encoding (a folder's
  // name, the system's reason); it goes out once the front end has let go of the terminal.
  void explain(const char *text) {
    explanations_ += text;
    explanations_ += '\n';
  }
  // Long work between two waits calls this now and then, so that a signal caught meanwhile
  // (Ctrl-C) is acted on at once rather than at the next wait.
  virtual void checkSignals() {}

  // The quiz's logical items, in CP437 and without line ends, for a front end that writes them
  // as lines rather than showing the screen (console/lines.h); the others say here that they
  // ignore them, so that no round puts them together for nobody.
  virtual bool tellsItems() const { return false; }
  // One item, on a line of its own:
  virtual void say(const char *text) { (void)text; }
  // The text before a key, left open, for the key that is taken:
  virtual void ask(const char *prompt) { (void)prompt; }
  // The key taken after ask(), which ends the prompt's line.
  virtual void echo(const char *key) { (void)key; }
  // An item of the question file's text, beside it as the file has it in UTF-8 (`filed`, one
  // character for each CP437 byte of `cp437`, or empty), for a front end that can write
  // characters the screen cannot show.
  virtual void sayAsFiled(const char *cp437, const char *filed) {
    (void)filed;
    say(cp437);
  }

 protected:
  // Writes the lines of explain() to `errors` and forgets them.
  void writeExplanations(FILE *errors);

  std::string explanations_;
};

// The front end that the functions below serve from now on; the screen is cleared.
void attach(Frontend *frontend);
// No front end from now on; the screen keeps what it shows. Without a front end every call is
// safe: output stays in the model, a wait for a key gets the key 0, the rest does nothing.
void detach();
const Screen &screen();

void clear();
void moveTo(int column, int row);
int column();
int row();
void put(const char *text);
void put(const char *text, size_t length);
int readKey();
void finish();
void report(const char *message);
void explain(const char *text);
void checkSignals();
// Whether the front end takes the items below.
bool tellsItems();
void say(const char *text);
void ask(const char *prompt);
void echo(const char *key);
void sayAsFiled(const char *cp437, const char *filed);

}  // namespace console
