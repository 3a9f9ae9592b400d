// SPDX-License-Identifier: MIT
// Plays one whole run per input, as a new process would: the question file and the keys come
// from the input (see input.h), the frames go nowhere.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/plain.h"
#include "fuzz/folder.h"
#include "fuzz/input.h"
#include "src/records.h"
#include "tests/harness.h"

namespace {

FILE *nowhere;
[[noreturn]] void fault(const char *what) {
  fuzzinput::fault("quiz_fuzzer", what);
}

bool startsWith(const std::string &text, const char *prefix) {
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzzinput::scratchFolder();
  nowhere = std::fopen("/dev/null", "w");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzinput::Parts parts = fuzzinput::split(data, size);
  fuzzinput::scratchFolder().enter(parts.file);
  std::string keys(parts.keys);
  // fmemopen of nothing is refused by older C libraries; an empty stream is what is meant.
  FILE *keyStream =
      keys.empty() ? std::fopen("/dev/null", "r") : fmemopen(keys.data(), keys.size(), "r");
  int status;
  {
    console::PlainFrontend frontend(keyStream, nowhere, nowhere);
    status = harness::runQuiz(frontend, 0);
  }
  std::fclose(keyStream);
  fuzzinput::scratchFolder().leave();

  // Whatever the input, a run ends in one of two ways, and says so on the screen.
  const console::Screen &screen = console::screen();
  if (status == 0) {
    if (!startsWith(screen.rowText(2), " Das Programm wurde beendet.")) fault("no closing message");
    if (NROQ > QNR || QNR > kMaxQuestions) fault("more answered than asked");
  } else if (status == 1) {
    if (!startsWith(screen.rowText(1), "Fehler")) fault("refused without a message");
  } else {
    fault("unknown exit status");
  }
  if (fuzzinput::scratchFolder().fileStillOpen()) fault("the run left typwahl.dat open");
  return 0;
}
