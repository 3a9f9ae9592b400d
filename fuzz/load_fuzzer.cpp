// The start-up alone: the text-mode stream, the start-up check, the class list, the question
// count and the line reader, each held against what the file's bytes say directly.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/folder.h"
#include "fuzz/input.h"
#include "fuzz/text.h"
#include "src/check.h"
#include "src/questions.h"
#include "src/textmode.h"
#include "src/typwahl.h"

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
  FILE *dat = opentextmode("typwahl.dat");
  if (dat == nullptr) fault("a readable file was not opened");

  std::string text = fuzzinput::expectedText(bytes);
  if (fuzzinput::readAll(dat) != text) fault("the stream differs from the file's text");
  std::rewind(dat);
  if (fuzzinput::readAll(dat) != text) fault("rewinding does not start over");

  resetrun();
  char message[kMessageSize];
  if (checkfile(dat, message)) {
    readclasses(dat, liste);
    setQNR(dat);
    if (CNR < 1 || CNR > kMaxClasses) fault("class count beyond the limits");
    if (QNR > kMaxQuestions) fault("question count beyond the limit");
  } else if (std::strncmp(message, "Fehler in typwahl.dat, Zeile ", 29) != 0) {
    fault("a refusal without the usual message");
  }

  // Line by line: each the file's line, cut at the limit, and the end after the last one.
  std::rewind(dat);
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? end : end - start);
    line = line.substr(0, kMaxLineLength).c_str();
    if (fgetline(dat) != line) fault("fgetline gives another line");
    bool atEnd = std::feof(dat) != 0;
    if (atEnd != (end == std::string::npos)) fault("fgetline ends in the wrong place");
    if (atEnd) break;
    start = end + 1;
  }
  std::fclose(dat);
  fuzzinput::scratchFolder().leave();
  return 0;
}
