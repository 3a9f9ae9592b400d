// SPDX-License-Identifier: MIT
// How a fuzz input is read: the bytes before the first kKeysMark are typwahl.dat, the bytes
// after it the keys typed at the quiz. Without the mark the whole input is the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzzinput {

constexpr std::string_view kKeysMark = "--keys--";

struct Parts {
  std::string_view file;
  std::string_view keys;
};

inline Parts split(const uint8_t *data, size_t size) {
  std::string_view input(reinterpret_cast<const char *>(data), size);
  size_t mark = input.find(kKeysMark);
  if (mark == std::string_view::npos) return {input, {}};
  return {input.substr(0, mark), input.substr(mark + kKeysMark.size())};
}

}  // namespace fuzzinput
