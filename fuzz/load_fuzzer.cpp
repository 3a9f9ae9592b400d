// SPDX-License-Identifier: MIT
// The start-up alone: the one pass that opening the file makes (its check, its question count
// and positions, its encoding), the line reader, the rounds' blocks and the authors' check's
// reader with its runs of empty lines passed over, each held against the literal model of
// what the file's bytes say: its encoding by definition, its text and its lines worked out in
// one go, and the check fed those lines one by one.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/folder.h"
#include "fuzz/input.h"
#include "fuzz/text.h"
#include "src/authors/blocklines.h"
#include "src/questionfile/linerules.h"
#include "src/questionfile/questionfile.h"
#include "src/quiz/failure.h"
#include "src/quiz/questions.h"
#include "src/quiz/typwahl.h"

namespace {

[[noreturn]] void fault(const char *what) {
  fuzzinput::fault("load_fuzzer", what);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzzinput::scratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string_view bytes = fuzzinput::split(data, size).file;
  fuzzinput::scratchFolder().enter(bytes);
  Tquestionfile *file = openquestionfile("typwahl.dat");
  if (file == nullptr || openfailed(file)) fault("a readable file was not opened");

  const bool utf8 = fuzzinput::isUtf8ByDefinition(bytes);
  if (readasutf8(file) != utf8) fault("the encoding differs from its definition");
  const std::string text = fuzzinput::withLineEnd(fuzzinput::expectedText(bytes));
  const std::vector<std::string> lines = fuzzinput::linesOf(text);
  if (!fuzzinput::readsLines("typwahl.dat", utf8, kTextChunk, lines)) {
    fault("the line reader differs from the file's text");
  }

  // The start-up pass's verdict against the check fed the model's lines.
  Tfilecheck check;
  for (size_t i = 0; i < lines.size() && !check.failed; ++i) {
    std::string line = lines[i].substr(0, kMaxLineLength) + std::string(3, '\0');
    checktextline(check, line.c_str(), static_cast<long long>(lines[i].size()),
                  static_cast<long>(i + 1));
  }
  checkend(check);
  const Treadresult &result = readresult(file);
  const bool refused = result.what == kRefused;
  if (refused != check.failed) fault("the pass and the model's check judge the file apart");
  if (refused && (result.line != check.faultline || result.fault != check.fault)) {
    fault("the pass and the model's check refuse at another line or for another reason");
  }

  // The question lines: where each stands, and its block read as the start-up read it.
  int questions = 0;
  char line[kLineBuffer];
  for (const std::string &expected : lines) {
    if (expected[0] != '?' || questions >= kMaxQuestions) continue;
    if (!refused) {
      if (!openquestion(file, questions)) fault("a question's line cannot be opened");
      const std::string kept = expected.substr(0, kMaxLineLength);
      if (nextline(file, line) != static_cast<long long>(expected.size()) ||
          std::string(line, kept.size()) != kept) {
        fault("a recorded position is not its question's line");
      }
      if (!closequestion(file)) fault("a question's block reads otherwise");
    }
    ++questions;
  }
  if (!refused && questions != questioncount(file)) fault("the question count differs");

  // The authors' reader gives the same lines, also where it passes over a run of empty lines
  // (here at every other such run).
  {
    int fd = open("typwahl.dat", O_RDONLY | O_CLOEXEC);
    auto reader = std::make_unique<Tblocklines>(fd, utf8);
    bool skip = false;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].empty() && (skip = !skip)) {
        size_t run = i;
        while (run < lines.size() && lines[run].empty()) ++run;
        if (reader->skipempty(LONG_MAX) != static_cast<long>(run - i)) {
          fault("the block reader skips another number of empty lines");
        }
        i = run - 1;
        continue;
      }
      const long long length = reader->next(line);
      if (length != static_cast<long long>(lines[i].size())) {
        fault("the block reader gives a line another length");
      }
      const size_t kept = std::min<size_t>(lines[i].size(), kMaxLineLength);
      if (std::memcmp(line, lines[i].data(), kept) != 0 || line[kept] != '\0') {
        fault("the block reader gives another line");
      }
    }
    if (reader->next(line) != -1 || reader->failed()) fault("the block reader does not end");
    close(fd);
  }

  resetrun();
  if (readresult(file).what != kRefused) {
    readclasses(file, liste);
    if (readresult(file).what != kNoFailure) fault("the class line cannot be read");
    setQNR(file);
    if (CNR < 1 || CNR > kMaxClasses) fault("class count beyond the limits");
    if (QNR != questions) fault("setQNR counts otherwise");
  } else if (failuremessage("typwahl.dat", readresult(file))
                 .rfind("Fehler in typwahl.dat, Zeile ", 0) != 0) {
    fault("a refusal without the usual message");
  }
  if (filestate(file) != kNoFailure) fault("the file looks changed");
  closequestionfile(file);
  fuzzinput::scratchFolder().leave();
  return 0;
}
