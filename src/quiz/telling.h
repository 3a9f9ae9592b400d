// SPDX-License-Identifier: MIT
// The quiz told line by line, for a front end that reads it out rather than showing the screen:
// the question, the answer to a key that is no answer, the standing and the results. With a
// front end that shows the screen, every function here does nothing.
#pragma once

#include "src/records.h"

// The question of this round: which of how many, its text, its answers, the prompt.
void tellquestion(const Tquestion &q, int answers);
// A key that is no answer to `q` with its `answers` answers: a hint with the keys taken.
void tellotherkey(int key, const Tquestion &q, int answers);
// Whether the key 0 ends the quiz.
bool tellend();
// The key taken, which ends the prompt's line.
void tellkeytaken(char key);

// After an answer: the standing on one line.
void saystanding(const Tklasse *list);
// At the end: the results, one class a line.
void sayresults(const Tklasse *list);
