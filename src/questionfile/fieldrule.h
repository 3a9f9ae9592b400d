// SPDX-License-Identifier: MIT
// The field splitting rule of ';'-separated lines, for the class line at the top and the class
// lines under answers alike: a field takes its first character whatever it is, then runs to the
// next ';'; a ';' at the end of the line opens no field.
#pragma once

#include <cstring>

// Hands each field of `text` to `take(field, length)`, at most `most` of them; returns how
// many it handed over.
template <typename Take>
int splitfields(const char *text, int most, Take take) {
  int count = 0;
  int start = 0;
  for (;;) {
    int end = start;
    if (text[end] != '\0') end = static_cast<int>(strchrnul(text + end + 1, ';') - text);
    take(text + start, end - start);
    ++count;
    if (text[end] != ';' || text[end + 1] == '\0' || count == most) return count;
    start = end + 1;
  }
}
