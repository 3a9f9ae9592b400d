// SPDX-License-Identifier: MIT
// What the start-up check is given of one line, and why it refuses one: shared by the check's
// rules and the reader that feeds them, so that neither needs the other's header.
#pragma once

// One line as the check looks at it, in the characters of the encoding the file is read in.
struct Tcheckedline {
  long number;                // from 1
  char first;                 // the first character; '\0' for an empty line
  unsigned long long length;  // the line's length in the file, however long
  // The ';'-separated fields up to the line's first zero byte, and the length of the longest
  // (only whether it passes kMaxNameLength counts, so a reader may give a shorter one its
  // length in bytes); set only where `wantsfields` asks for them.
  int fields;
  int longestfield;
};

// The reasons for refusing a line; `faultreason` gives each one's text.
enum Tfault {
  kLineTooLong,
  kTooManyClasses,
  kTooManyQuestions,
  kTooManyAnswers,
  kAnswerTooLong,
  kTooManyNames,
  kNameTooLong,
  kAnswerExpected,
  kAnswerOrEndExpected,
  kQuestionWithoutAnswers,
};
