// SPDX-License-Identifier: MIT
// The question file for the quiz: the field splitting rule, the class list, the question count,
// and the selection and loading of a random unasked question.
#pragma once

#include <cstdio>
#include <ctime>

#include "src/records.h"

// The next line of the file as readtextline reads it; valid until the next call. After the
// last line an empty line comes back and the file is in its end-of-file state.
STRING fgetline(FILE *dat);

// The field splitting rule of ';'-separated lines: the length of the field that begins at
// `start`, and in `next` where the following field begins, or -1 when there is none.
int nextfield(const char *line, int start, int *next);

// Hands each field of a ';'-separated line to `take(field, length)`, by that rule, at most
// `most` of them; returns how many it handed over.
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

// The class list from line 1, and the question count, of a file opened by opentextmode.
void readclasses(FILE *dat, Tklasse *list);
void setQNR(FILE *dat);

Tquestion selectrandomq(FILE *dat);
int random(int n);
void randomize();

// The clock that seeds the random source; a test puts its own here.
extern time_t (*readclock)();
