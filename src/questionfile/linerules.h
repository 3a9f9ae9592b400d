// SPDX-License-Identifier: MIT
// The start-up check of the question file: every line tested against the limits of the records
// and against the block structure that the selection will read, fed one line at a time, so that
// the reader's one pass at start-up and a line-by-line reading share it.
#pragma once

#include <cstddef>

#include "src/records.h"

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

// The reason's text in CP437, e.g. "mehr als 48 Klassen", the numbers taken from the limits.
constexpr int kReasonSize = 64;
void faultreason(Tfault fault, char reason[kReasonSize]);

// One question's answers as the selection would read them, followed line by line.
struct Treading {
  enum Expect { kFirstAnswer, kClassLine, kAnswerOrEnd } expect;
  long questionline;
  int answers;
};

// The check's state. By default it stops at the first fault; given `report`, it hands over every
// fault, as the value it is, and follows each question's block on its own, a block ending at
// its fault.
struct Tfilecheck {
  // A line belongs to at most 15 readings (7 answers of two lines, the line that ends them),
  // and only a question line starts one.
  static constexpr int kMaxReadings = 16;
  Treading readings[kMaxReadings];
  int active = 0;
  int questions = 0;
  long faultline = 0;
  Tfault fault = kLineTooLong;
  bool failed = false;
  void (*report)(void *context, long line, Tfault fault) = nullptr;
  void *context = nullptr;
};

// Whether the next line's fields are looked at: the class line at the top, and a line that
// stands where an answer's class line belongs.
bool wantsfields(const Tfilecheck &check, long number);
// Whether no question's block is open, so that an empty line changes nothing but the count.
inline bool blocksclosed(const Tfilecheck &check) {
  return check.active == 0;
}
void checkline(Tfilecheck &check, const Tcheckedline &line);
// After the last line.
void checkend(Tfilecheck &check);

// The characters of `length` UTF-8 bytes: every byte but the continuation bytes.
unsigned long long utf8length(const char *bytes, size_t length);
// Fills `fields` and `longestfield` of `line` from its text, its characters counted as UTF-8
// where `utf8`, else one a byte.
void measurefields(const char *text, bool utf8, Tcheckedline &line);
// Feeds one line as the line reader returned it (its length in the file) to `check`.
void checktextline(Tfilecheck &check, const char *text, long long length, long number);
