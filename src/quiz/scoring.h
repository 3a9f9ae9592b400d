// SPDX-License-Identifier: MIT
// The result list's two orders, and crediting the classes of a chosen answer.
#pragma once

#include "src/records.h"

// Alphabetical, ignoring letter case; all points 0; the counter row and end mark appended.
void sortclasses(Tklasse *res);
// Most points first, equal points in reverse of their previous order; counter row re-appended.
void sortresults(Tklasse *res);

// One point to the first row of `liste` whose name is a prefix of `name`.
void modclass(const char *name);
// Credits every class that answer `anr` of `q` names, and the counter row.
void useanswer(Tquestion q, int anr);

// A class's share in percent of the questions answered, for `points`: 0 while none is.
int share(int points);
