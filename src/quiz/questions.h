// SPDX-License-Identifier: MIT
// The question file for the quiz: the class list, the question count, and the selection and
// loading of a random unasked question.
#pragma once

#include <ctime>

#include "src/questionfile/questionfile.h"
#include "src/records.h"

// The next line of the open question's block, as the line reader reads it; valid until the
// next call. After the last line an empty line comes back and atendoffile(dat) is true.
STRING fgetline(Tquestionfile *dat);

// The class list from line 1, and the question count. A line that cannot be read as it was
// checked leaves `list` and CNR as they were; readresult(dat) tells.
void readclasses(Tquestionfile *dat, Tklasse *list);
void setQNR(Tquestionfile *dat);

// An unasked question; sets ENDE when none is left, or when its block cannot be read as it was
// checked (readresult(dat) tells which).
Tquestion selectrandomq(Tquestionfile *dat);

// The texts of the round's question and answers as a UTF-8 file has them, for the line mode,
// which can write what the screen's code page lacks; one character for each byte of the
// record's texts. Empty where the file is not UTF-8 or no front end tells the items.
constexpr int kFiledLine = 4 * kMaxLineLength + 3;
struct Tfiledtexts {
  char quest[kFiledLine];
  char answer[kMaxAnswers + 1][kFiledLine];
};
extern Tfiledtexts filedtexts;
// A random number in 0 .. n-1, by the quiz's own generator; an overload beside the C library's
// random(), which it leaves alone.
int random(int n);
void randomize();

// The clock that seeds the random source; a test puts its own here.
extern time_t (*readclock)();
