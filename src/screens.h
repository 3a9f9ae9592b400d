// The question dialogue and the results screen.
#pragma once

#include <cstdio>

#include "records.h"

// Shows an unasked question with its answers and waits for 0 (end) or an answer's number.
void askquestion(FILE *dat);
// Clears the screen and draws every class's share in the lower rows, in up to three columns.
void showresults(Tklasse *list);
