// The checks of a question file: the authors' check behind `typwahl --check`.
#pragma once

#include <cstdio>

// The authors' check of the question file `name`, without playing: every finding on `out`, one
// a line in the form compilers use ("DATEI:ZEILE: Warnung: ..."), in the locale's character
// set, then a summary line. Returns the exit status: 0 without findings, 1 when the file has a
// fault that the program refuses (or cannot be read), 2 when there are only warnings.
int checkquiz(const char *name, FILE *out);
