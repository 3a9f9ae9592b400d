// SPDX-License-Identifier: MIT
// The largest question file the limits allow: 48 classes on a class line of 510 characters,
// 500 questions of 510 characters, each with 7 answers of 254 characters, and under every
// answer a class line of 510 characters with 29 names, each crediting a class.
#pragma once

#include <string>

namespace largest {

enum class Encoding {
  kAscii,  // plain ASCII, which is CP437 as well
  kUtf8,   // the same characters' count, with umlauts, in UTF-8
};

std::string file(Encoding encoding);

}  // namespace largest
