// SPDX-License-Identifier: MIT
// Plays one whole run per input, as a new process would: the question file and the keys come
// from the input (see input.h), the frames go nowhere. The same run is then told line by line,
// where a 0 asks before it ends, so each 0 comes twice; it must end alike and write no control
// byte but the line end.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/lines.h"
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

// fmemopen of nothing is refused by older C libraries; an empty stream is what is meant.
FILE *openKeys(std::string &keys) {
  return keys.empty() ? std::fopen("/dev/null", "r") : fmemopen(keys.data(), keys.size(), "r");
}

// Plays the run again line by line; returns its status, and its lines in `told`.
int tell(std::string &keys, std::string &told) {
  FILE *keyStream = openKeys(keys);
  char *text = nullptr;
  size_t length = 0;
  FILE *out = open_memstream(&text, &length);
  int status;
  {
    console::LineFrontend frontend(keyStream, out, nowhere);
    status = harness::runQuiz(frontend, 0);
  }
  std::fclose(out);
  told.assign(text, length);
  std::free(text);
  std::fclose(keyStream);
  return status;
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
  FILE *keyStream = openKeys(keys);
  int status;
  {
    console::PlainFrontend frontend(keyStream, nowhere, nowhere);
    status = harness::runQuiz(frontend, 0);
  }
  std::fclose(keyStream);
  const int16_t answered = NROQ;
  std::string toldKeys;
  for (char key : parts.keys) toldKeys += key == '0' ? std::string("00") : std::string(1, key);
  std::string told;
  const int toldStatus = tell(toldKeys, told);
  fuzzinput::scratchFolder().leave();

  if (toldStatus != status || NROQ != answered) fault("line by line the run ends otherwise");
  for (char byte : told) {
    if (static_cast<unsigned char>(byte) < 0x20 && byte != '\n') fault("a control byte in a line");
  }
  if (status == 0 &&
      ("\n" + told).find("\nDas Programm wurde beendet.\nErgebnis nach ") == std::string::npos) {
    fault("no closing message line by line");
  }

  // Whatever the input, a run ends in one of two ways, and says so on the screen.
  const console::Screen &screen = console::screen();
  if (status == 0) {
    if (!startsWith(harness::rowText(screen, 2), " Das Programm wurde beendet."))
      fault("no closing message");
    if (NROQ > QNR || QNR > kMaxQuestions) fault("more answered than asked");
  } else if (status == 1) {
    if (!startsWith(harness::rowText(screen, 1), "Fehler")) fault("refused without a message");
  } else {
    fault("unknown exit status");
  }
  if (fuzzinput::scratchFolder().fileStillOpen()) fault("the run left typwahl.dat open");
  return 0;
}
