// SPDX-License-Identifier: MIT
// Plays the quiz in-process on a question file and a key script, through the screen model.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "console/console.h"

namespace harness {

// What a person sees at one moment: 25 rows of glyphs without trailing blanks, and the cursor.
struct Snapshot {
  std::vector<std::string> rows;
  int column = 0;
  int row = 0;

  // The rows joined by line feeds, as they stand on the screen.
  std::string text() const;
};

// The row's glyphs in UTF-8, trailing blanks removed: the row as a person reads it.
std::string rowText(const console::Screen &screen, int row);

Snapshot snapshot(const console::Screen &screen);

// Delivers scripted keys and keeps a snapshot at every wait; past the script it gives the
// key 0, as a closed keyboard does.
class ScriptFrontend : public console::Frontend {
 public:
  explicit ScriptFrontend(std::vector<int> keys) : keys_(std::move(keys)) {}
  int waitForKey(const console::Screen &screen) override;
  void finish(const console::Screen &screen) override;
  void report(const char *message) override { reports.push_back(message); }

  std::vector<Snapshot> waits;
  Snapshot last;
  std::vector<std::string> reports;

 private:
  std::vector<int> keys_;
  size_t next_ = 0;
};

struct Outcome {
  std::vector<Snapshot> waits;  // at every key wait
  Snapshot last;                // at the end
  int status = 0;               // the exit status
};

// The keys as bytes of a string.
std::vector<int> keys(const std::string &bytes);

// Writes `questionFile` as typwahl.dat into a new folder and plays one run there, with the
// clock fixed at `seed`.
Outcome play(const std::string &questionFile, const std::vector<int> &keys, time_t seed = 0);

// Runs the quiz in-process in the current folder with `frontend`; returns the exit status.
int runQuiz(console::Frontend &frontend, time_t seed);

// Sets a seam (a function pointer the program calls through) to `value` for as long as the
// object lives, then puts back what it held, so that no test leaves its stand-in behind.
template <typename T>
class Override {
 public:
  Override(T &place, T value) : place_(place), saved_(place) { place_ = value; }
  ~Override() { place_ = saved_; }
  Override(const Override &) = delete;
  Override &operator=(const Override &) = delete;

 private:
  T &place_;
  T saved_;
};

// A folder of its own that is the current folder while the object lives.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  void write(const std::string &name, const std::string &bytes) const;
  const std::string &path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

// The whole content of the file at `path`; empty when there is none.
std::string readFile(const std::string &path);

// The text of a screen written as its rows, one a line from row 1 on, in Snapshot::text()'s
// form; missing rows at the end are empty.
std::string screenText(const std::string &rows);

}  // namespace harness
