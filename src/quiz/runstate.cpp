// SPDX-License-Identifier: MIT
// The run globals, defined below the flow that uses them, and their reset to a process's start.
#include <cstring>

#include "src/quiz/typwahl.h"
#include "src/records.h"

int16_t ENDE = 0;
int16_t QNR = 0;
int16_t CNR = 0;
int16_t NROQ = 0;
int fragen[kMaxQuestions];
Tresult liste;
const char *dateiname = kQuestionFile;

void resetrun() {
  ENDE = QNR = CNR = NROQ = 0;
  std::memset(fragen, 0, sizeof fragen);
  std::memset(liste, 0, sizeof liste);
}
