// SPDX-License-Identifier: MIT
// The field splitting rule, the one definition for every reader of class lines.
#include "src/questionfile/fieldrule.h"

#include <cstring>

int nextfield(const char *text, int start, int *next) {
  int end = start;
  if (text[end] != '\0') {
    ++end;
    end = static_cast<int>(strchrnul(text + end, ';') - text);
  }
  *next = text[end] == ';' && text[end + 1] != '\0' ? end + 1 : -1;
  return end - start;
}
