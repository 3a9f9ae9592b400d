// SPDX-License-Identifier: MIT
// The faults of the line rules, taken into the authors' check's findings where the fix is.
#pragma once

#include "src/authors/findings.h"
#include "src/authors/quiz.h"
#include "src/questionfile/linefault.h"

namespace authors {

// What a fault of the line rules needs to point where the fix is.
struct FaultContext {
  Findings *findings;
  const RecentLines *recent;
};

// The report function of the line rules (Tfilecheck), with a FaultContext: takes one fault into
// the findings, pointed where the fix is.
void addfault(void *context, long line, Tfault fault);

}  // namespace authors
