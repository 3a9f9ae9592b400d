// SPDX-License-Identifier: MIT
// The field splitting rule of ';'-separated lines, for the class line at the top and the class
// lines under answers alike: a field takes its first character whatever it is, then runs to the
// next ';'; a ';' at the end of the line opens no field.
#pragma once

#include <cstddef>

// The length of the field that begins at `start`, and in `next` where the following field
// begins, or -1 when there is none.
int nextfield(const char *line, int start, int *next);

// Hands each field of `text` to `take(field, length)`, at most `most` of them; returns how
// many it handed over.
template <typename Take>
int splitfields(const char *text, int most, Take take) {
  int count = 0;
  int start = 0;
  int next;
  do {
    take(text + start, nextfield(text, start, &next));
    ++count;
    start = next;
  } while (next >= 0 && count < most);
  return count;
}
