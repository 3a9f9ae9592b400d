// SPDX-License-Identifier: MIT
// The text-mode streams where they read the file in two chunks. Fuzz inputs are far
// shorter, so each is written behind a padding of line feeds that puts its middle on the first
// chunk's end, which is a round's chunk end as well: a UTF-8 sequence, a CR or a Ctrl-Z there
// meets the boundary. Slow per input, which is why this is not part of load_fuzzer.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/folder.h"
#include "fuzz/input.h"
#include "fuzz/text.h"
#include "src/questionfile/questionfile.h"

namespace {

[[noreturn]] void fault(const char *what) {
  fuzzinput::fault("stream_fuzzer", what);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzzinput::scratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string_view bytes = fuzzinput::split(data, size).file;
  std::string padding(kTextChunk - bytes.size() / 2, '\n');
  fuzzinput::scratchFolder().enter(padding + std::string(bytes));
  Tquestionfile *file = openquestionfile("typwahl.dat");
  if (file == nullptr) fault("a readable file was not opened");
  FILE *dat = wholetext(file);
  // Line feeds change neither the encoding found nor the text behind them.
  std::string text = fuzzinput::withLineEnd(padding + fuzzinput::expectedText(bytes, false));
  if (fuzzinput::readAll(dat) != text) fault("the stream differs across a chunk boundary");
  std::rewind(dat);
  if (fuzzinput::readAll(dat) != text) fault("rewinding does not start over");
  // A round's stream reads in smaller chunks, and the middle is on one of their ends too.
  FILE *round = openlineat(file, 0);
  if (round == nullptr) fault("a round's stream did not open");
  if (fuzzinput::readAll(round) != text) fault("a round's stream differs across a chunk boundary");
  closequestion(file);
  closequestionfile(file);
  fuzzinput::scratchFolder().leave();
  return 0;
}
