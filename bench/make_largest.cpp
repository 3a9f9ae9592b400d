// SPDX-License-Identifier: MIT
// Writes the largest legal question file to standard output:
//   make_largest [ascii|utf8] > typwahl.dat
#include <cstdio>
#include <cstring>

#include "bench/largest.h"

int main(int argc, char **argv) {
  bool utf8 = argc > 1 && std::strcmp(argv[1], "utf8") == 0;
  if (argc > 2 || (argc == 2 && !utf8 && std::strcmp(argv[1], "ascii") != 0)) {
    std::fprintf(stderr, "usage: %s [ascii|utf8] > typwahl.dat\n", argv[0]);
    return 2;
  }
  std::string text = largest::file(utf8 ? largest::Encoding::kUtf8 : largest::Encoding::kAscii);
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}
