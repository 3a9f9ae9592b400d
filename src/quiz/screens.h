// SPDX-License-Identifier: MIT
// The question dialogue and the results screen.
#pragma once

#include "console/screen.h"
#include "src/questionfile/questionfile.h"
#include "src/records.h"

// The columns of a class name in the results; a longer one runs into the next column.
constexpr int kResultNameWidth = 14;
// The results stand in up to three columns down to this row; the banner is on the row below.
constexpr int kLastResultsRow = console::Screen::kRows - 1;
constexpr int kBannerRow = console::Screen::kRows;

// The row of the first results entry for `classes` classes: every column then holds
// classes / 3 + 1 entries, the counter row among them. What a question reaches from here on is
// written over the results.
inline int firstresultsrow(int classes) {
  return kLastResultsRow - classes / 3;
}

// Shows an unasked question with its answers and waits for 0 (end) or an answer's number.
void askquestion(Tquestionfile *dat);
// Prints `q` with its numbered answers from row 2 and the prompt below them, over what the
// screen holds; returns how many answers it showed.
int showquestion(const Tquestion &q);
// The row of the prompt that showquestion leaves for `q`, laid out on a screen of its own, so
// that the screen shown stays as it is: the authors' check sees from it where a question
// reaches.
int promptrow(const Tquestion &q);
// Clears the screen and draws every class's share in the lower rows, in up to three columns.
void showresults(Tklasse *list);
