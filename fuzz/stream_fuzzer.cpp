// SPDX-License-Identifier: MIT
// The line reader where it reads the file in two chunks, held against the literal model of the
// text. Fuzz inputs are far shorter, so each is written behind a padding of line feeds that
// puts its middle on the first chunk's end, which is a multiple of a round's as well: a UTF-8
// sequence, a CR or a Ctrl-Z there meets the boundary. Slow per input, which is why this is
// not part of load_fuzzer.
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
  // Line feeds change neither the encoding nor the text behind them.
  const bool utf8 = fuzzinput::isUtf8ByDefinition(bytes);
  const std::vector<std::string> lines =
      fuzzinput::linesOf(fuzzinput::withLineEnd(padding + fuzzinput::expectedText(bytes, false)));
  for (size_t room : {kTextChunk, kRoundRawChunk, kTextChunk / 2}) {
    if (!fuzzinput::readsLines("typwahl.dat", utf8, room, lines)) {
      fault("the line reader differs across a chunk boundary");
    }
  }
  fuzzinput::scratchFolder().leave();
  return 0;
}
