// SPDX-License-Identifier: MIT
// Plays the quiz in-process against the screen model: a scratch folder for the question file,
// scripted keys, a fixed clock, and the program's end caught instead of taken.
#include "tests/harness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "src/quiz/failure.h"
#include "src/quiz/questions.h"
#include "src/quiz/typwahl.h"
#include "text/cp437.h"

namespace harness {
namespace {

struct ProgramEnd {
  int status;
};

time_t fixedClock = 0;

// The programs that the tests start inherit the environment: a player's TYPWAHL_LINES=1 would
// make every one of them play line by line.
const bool kDefaultModeKept = unsetenv("TYPWAHL_LINES") == 0;

}  // namespace

std::string Snapshot::text() const {
  std::string joined;
  for (const std::string &row : rows) joined += row + "\n";
  return joined;
}

std::string rowText(const console::Screen &screen, int row) {
  const int end = screen.rowLength(row);
  std::string text;
  for (int column = 1; column <= end; ++column) {
    console::appendUtf8(text, console::cp437ToUnicode(screen.cell(column, row)));
  }
  return text;
}

Snapshot snapshot(const console::Screen &screen) {
  Snapshot shot;
  for (int row = 1; row <= console::Screen::kRows; ++row) shot.rows.push_back(rowText(screen, row));
  shot.column = screen.column();
  shot.row = screen.row();
  return shot;
}

int ScriptFrontend::waitForKey(const console::Screen &screen) {
  waits.push_back(snapshot(screen));
  // A script that never ends the quiz must not loop forever on ignored keys.
  if (waits.size() > 100000) throw std::runtime_error("the quiz keeps waiting for keys");
  return next_ < keys_.size() ? keys_[next_++] : '0';
}

void ScriptFrontend::finish(const console::Screen &screen) {
  last = snapshot(screen);
}

std::vector<int> keys(const std::string &bytes) {
  std::vector<int> result;
  for (unsigned char byte : bytes) result.push_back(byte);
  return result;
}

int runQuiz(console::Frontend &frontend, time_t seed) {
  resetrun();
  fixedClock = seed;
  Override<decltype(readclock)> clock(readclock, [] { return fixedClock; });
  Override<decltype(exitprogram)> exit(exitprogram, [](int status) { throw ProgramEnd{status}; });
  // The front end lives no longer than this run: the next reader of the file must not find it.
  struct Detach {
    ~Detach() { console::detach(); }
  } detach;
  console::attach(&frontend);
  try {
    typwahl();
    console::finish();
  } catch (const ProgramEnd &end) {
    return end.status;
  }
  return 0;
}

namespace {

Outcome playHere(const std::vector<int> &keyScript, time_t seed) {
  ScriptFrontend frontend(keyScript);
  Outcome outcome;
  outcome.status = runQuiz(frontend, seed);
  outcome.waits = frontend.waits;
  outcome.last = frontend.last;
  return outcome;
}

}  // namespace

Outcome play(const std::string &questionFile, const std::vector<int> &keyScript, time_t seed) {
  ScratchFolder folder;
  folder.write("typwahl.dat", questionFile);
  return playHere(keyScript, seed);
}

ScratchFolder::ScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "typwahl-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder");
  path_ = pattern;
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
}

ScratchFolder::~ScratchFolder() {
  std::filesystem::current_path(previous_);
  std::filesystem::remove_all(path_);
}

void ScratchFolder::write(const std::string &name, const std::string &bytes) const {
  std::ofstream out(path_ + "/" + name, std::ios::binary);
  out << bytes;
}

std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string screenText(const std::string &rows) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = rows.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(rows.substr(start, end - start));
  }
  lines.push_back(rows.substr(start));
  lines.resize(console::Screen::kRows);
  Snapshot shot;
  shot.rows = lines;
  return shot.text();
}

}  // namespace harness
