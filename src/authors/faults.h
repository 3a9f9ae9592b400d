// SPDX-License-Identifier: MIT
// The faults of the line rules, taken into the authors' check's findings where the fix is.
#pragma once

#include "src/authors/findings.h"
#include "src/authors/quiz.h"

namespace authors {

// What a fault of the line rules needs to point where the fix is.
struct Faultcontext {
  Findings *findings;
  const Recentlines *recent;
};

// The report function of the line rules (Tfilecheck), with a Faultcontext: takes one fault into
// the findings, pointed where the fix is.
void addfault(void *context, long line, const char *reason);

}  // namespace authors
