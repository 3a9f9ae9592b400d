// SPDX-License-Identifier: MIT
// The faults of the line rules, taken into the authors' check's findings where the fix is.
#pragma once

#include <string>

#include "src/authors/findings.h"
#include "src/questionfile/linerules.h"

namespace authors {

// The line being read and the two before it, for a fault that the line rules find there.
struct RecentLines {
  long number = 0;
  std::string current, previous, before;  // CP437, as the line reader returns them
};

// What a fault of the line rules needs to point where the fix is.
struct FaultContext {
  Findings *findings;
  RecentLines recent;
  // A question with an empty line under it: the next line with text tells whether the empty
  // line parts it from its answers or the question has none.
  long waitingQuestion = 0;
  long waitingEmpty = 0;
};

// The report function of the line rules (Tfilecheck), with a FaultContext: takes one fault into
// the findings, pointed where the fix is.
void addfault(void *context, long line, Tfault fault);
// Called with each line with text before it goes to the line rules, and with null at the end:
// settles a fault that waits for it. True where the line is an answer that an empty line parts
// from its question.
bool settlefaults(FaultContext &faults, const char *text);

}  // namespace authors
