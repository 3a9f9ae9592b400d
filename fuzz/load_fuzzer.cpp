// SPDX-License-Identifier: MIT
// The start-up alone: the one pass that opening the file makes (its check, its question count
// and positions, its encoding) held against the text-mode stream read line by line through the
// same check, and the stream against what the file's bytes say directly; and the authors'
// check's block reader, with its runs of empty lines passed over, against the line reader.
// All readings must agree on every input: they are the program's one set of line rules.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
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
  if (file == nullptr) fault("a readable file was not opened");
  FILE *dat = wholetext(file);

  std::string text = fuzzinput::withLineEnd(fuzzinput::expectedText(bytes));
  const auto *raw = reinterpret_cast<const unsigned char *>(bytes.data());
  if (readasutf8(file) != isutf8text(raw, bytes.size())) fault("the encoding differs");
  if (isutf8text(raw, bytes.size()) != fuzzinput::isUtf8ByDefinition(bytes)) {
    fault("UTF-8 told otherwise than by its definition");
  }
  if (fuzzinput::readAll(dat) != text) fault("the stream differs from the file's text");
  std::rewind(dat);
  if (fuzzinput::readAll(dat) != text) fault("rewinding does not start over");

  // The start-up pass's verdict against the check fed by the stream's lines.
  Tfilecheck check;
  if (!checklines(file, check)) fault("the stream could not be read");
  const Tstartup *scan = &startup(file);
  if (scan->refused != check.failed) fault("the pass and the stream judge the file apart");
  if (check.failed && (scan->faultline != check.faultline || scan->fault != check.fault)) {
    fault("the pass and the stream refuse at another line or for another reason");
  }

  // Line by line: each the text's line, cut at the limit; the count of question lines, and
  // where each of them stands.
  std::rewind(dat);
  size_t start = 0;
  int questions = 0;
  char line[kLineBuffer];
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string expected = text.substr(start, end - start);
    long long length = readtextline(dat, line);
    if (length != static_cast<long long>(expected.size())) fault("a line's length differs");
    if (line != expected.substr(0, kMaxLineLength).substr(0, expected.find('\0'))) {
      fault("readtextline gives another line");
    }
    if (std::feof(dat)) fault("the end comes before the last line");
    if (line[0] == '?' && questions < kMaxQuestions) {
      if (!scan->refused) {
        FILE *round = openquestion(file, questions);
        if (round == nullptr) fault("a question's line cannot be opened");
        char at[kLineBuffer];
        if (readtextline(round, at) != length || std::strcmp(at, line) != 0) {
          fault("a recorded position is not its question's line");
        }
        if (closequestion(file) != kFileUnchanged) fault("a question's block reads otherwise");
      }
      ++questions;
    }
    start = end + 1;
  }
  if (readtextline(dat, line) != -1 || line[0] != '\0' || !std::feof(dat)) {
    fault("no end after the last line");
  }
  if (!scan->refused && questions != scan->questions) fault("the question count differs");

  // The start-up pass's fast measure of the fields against the rule, on the text as read and,
  // in a UTF-8 file, on its bytes with their characters counted.
  {
    std::string raw(bytes.substr(0, bytes.find('\x1a')));
    raw.erase(std::remove(raw.begin(), raw.end(), '\r'), raw.end());
    const bool utf8 = readasutf8(file);
    if (utf8 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) raw.erase(0, 3);
    size_t from = 0;
    size_t rawfrom = 0;
    while (from < text.size()) {
      const size_t end = text.find('\n', from);
      const size_t rawend = std::min(raw.find('\n', rawfrom), raw.size());
      const std::string shown = text.substr(from, end - from);
      if (shown.size() <= static_cast<size_t>(kMaxLineLength)) {
        Tcheckedline rule = {};
        measurefields(shown.c_str(), rule);
        auto agrees = [&](const Tcheckedline &fast) {
          return fast.fields == rule.fields &&
                 (fast.longestfield > kMaxNameLength) == (rule.longestfield > kMaxNameLength);
        };
        Tcheckedline fast = {};
        measurefast(shown.data(), shown.size(), false, fast);
        if (!agrees(fast)) fault("the fast measure of the fields breaks the rule");
        if (utf8) {
          Tcheckedline counted = {};
          measurefast(raw.data() + rawfrom, rawend - rawfrom, true, counted);
          if (!agrees(counted)) fault("the fast measure of UTF-8 fields breaks the rule");
        }
      }
      from = end + 1;
      rawfrom = rawend + 1;
    }
  }

  // The block reader gives the same lines, also where it passes over a run of empty lines
  // (here at every other such run).
  {
    std::vector<std::string> expected;
    for (size_t from = 0; from < text.size();) {
      size_t end = text.find('\n', from);
      expected.push_back(text.substr(from, end - from));
      from = end + 1;
    }
    int fd = open("typwahl.dat", O_RDONLY | O_CLOEXEC);
    auto reader = std::make_unique<Tblocklines>(fd, readasutf8(file));
    bool skip = false;
    for (size_t i = 0; i < expected.size(); ++i) {
      if (expected[i].empty() && (skip = !skip)) {
        size_t run = i;
        while (run < expected.size() && expected[run].empty()) ++run;
        if (reader->skipempty(LONG_MAX) != static_cast<long>(run - i)) {
          fault("the block reader skips another number of empty lines");
        }
        i = run - 1;
        continue;
      }
      long long length = reader->next(line);
      if (length != static_cast<long long>(expected[i].size())) {
        fault("the block reader gives a line another length");
      }
      if (std::memcmp(line, expected[i].data(), std::min<size_t>(length, kMaxLineLength)) != 0 ||
          line[std::min<long long>(length, kMaxLineLength)] != '\0') {
        fault("the block reader gives another line");
      }
    }
    if (reader->next(line) != -1 || reader->failed()) fault("the block reader does not end");
    close(fd);
  }

  resetrun();
  char message[kMessageSize];
  if (checkfile(file, message)) {
    readclasses(file, liste);
    if (readingfailure(file) != kFileUnchanged) fault("the class line cannot be read");
    setQNR(file);
    if (CNR < 1 || CNR > kMaxClasses) fault("class count beyond the limits");
    if (QNR != questions) fault("setQNR counts otherwise");
  } else if (std::strncmp(message, "Fehler in typwahl.dat, Zeile ", 29) != 0) {
    fault("a refusal without the usual message");
  }
  if (filestate(file) != kFileUnchanged) fault("the file looks changed");
  closequestionfile(file);
  fuzzinput::scratchFolder().leave();
  return 0;
}
