// SPDX-License-Identifier: MIT
// The quiz told line by line, for a front end that reads it out rather than showing the screen:
// the question, the answer to a key that is no answer, the standing and the results. With a
// front end that shows the screen, every function here does nothing, so that no round spends
// time on putting lines together for nobody.
#pragma once

#include "src/records.h"

// The question of this round: which of how many, its text, its answers, the prompt.
void tellquestion(const Tquestion &q, int answers);
// A key that is no answer to `q` with its `answers` answers: w says the question again, s the
// whole standing, h (or ?) the keys, any other key gets a hint with the keys taken.
void tellotherkey(int key, const Tquestion &q, int answers);
// The key 0 was pressed: whether it ends the quiz. Told line by line, a second 0 must confirm
// it, and any other key goes back to the question.
bool tellend(const Tquestion &q, int answers);
// An answer's key taken, which ends the prompt's line.
void tellkeytaken(char key);

// After an answer: the class or classes in the lead, with their share, once a class has points.
void saystanding(const Tklasse *list);
// At the end: the results, one class a line, and the verdict.
void sayresults(const Tklasse *list);
