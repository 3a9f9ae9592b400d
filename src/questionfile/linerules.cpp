// SPDX-License-Identifier: MIT
// The start-up check: each line is fed in order with what the check needs of it (its first
// character, its length in the file, its fields where they matter), and the check follows the
// blocks of every question as the selection would read them. A question line opens a reading;
// each line then advances every open reading, which ends at the empty line, at the file's end
// or at its first fault. The program stops at the first fault; given a report it goes on.
#include "src/questionfile/linerules.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "src/questionfile/fieldrule.h"

void faultreason(Tfault fault, char reason[kReasonSize]) {
  // In the order of Tfault, each with the limit it names, if any.
  static const struct {
    const char *text;
    int limit;
  } kReasons[] = {
      {"Zeile l\x84nger als %d Zeichen", kMaxLineLength},
      {"mehr als %d Klassen", kMaxClasses},
      {"mehr als %d Fragen", kMaxQuestions},
      {"mehr als %d Antworten", kMaxAnswers},
      {"Antwort l\x84nger als %d Zeichen", kMaxAnswerLength},
      {"mehr als %d Namen in einer Klassenzeile", kMaxNamesPerAnswer},
      {"Name in der Klassenzeile l\x84nger als %d Zeichen", kMaxNameLength},
      {"Antwort erwartet (eine Zeile mit '!' am Anfang)", 0},
      {"Antwort oder Leerzeile erwartet", 0},
      {"Frage ohne Antworten", 0},
  };
  std::snprintf(reason, kReasonSize, kReasons[fault].text, kReasons[fault].limit);
}

namespace {

void fail(Tfilecheck &check, long number, Tfault fault) {
  if (check.report != nullptr) {
    check.report(check.context, number, fault);
    return;
  }
  if (check.failed) return;
  check.failed = true;
  check.faultline = number;
  check.fault = fault;
}

// Both return false where the reading ends at a fault.
bool checkanswer(Tfilecheck &check, Treading &reading, const Tcheckedline &line) {
  if (reading.answers == kMaxAnswers) {
    fail(check, line.number, kTooManyAnswers);
    return false;
  }
  if (line.length - 1 > static_cast<unsigned long long>(kMaxAnswerLength)) {
    fail(check, line.number, kAnswerTooLong);
    return false;
  }
  ++reading.answers;
  reading.expect = Treading::kClassLine;
  return true;
}

bool checkclassline(Tfilecheck &check, const Tcheckedline &line) {
  if (line.fields > kMaxNamesPerAnswer) {
    fail(check, line.number, kTooManyNames);
    return false;
  }
  if (line.longestfield > kMaxNameLength) {
    fail(check, line.number, kNameTooLong);
    return false;
  }
  return true;
}

// Feeds one line to a reading; false once the reading has ended.
bool advance(Tfilecheck &check, Treading &reading, const Tcheckedline &line) {
  switch (reading.expect) {
    case Treading::kFirstAnswer:
      if (line.first != '!') {
        fail(check, line.number, kAnswerExpected);
        return false;
      }
      return checkanswer(check, reading, line);
    case Treading::kClassLine:
      reading.expect = Treading::kAnswerOrEnd;
      return checkclassline(check, line);
    case Treading::kAnswerOrEnd:
      if (line.first == '\0') return false;
      if (line.first != '!') {
        fail(check, line.number, kAnswerOrEndExpected);
        return false;
      }
      return checkanswer(check, reading, line);
  }
  return false;
}

}  // namespace

bool wantsfields(const Tfilecheck &check, long number) {
  if (number == 1) return true;
  for (int r = 0; r < check.active; ++r) {
    if (check.readings[r].expect == Treading::kClassLine) return true;
  }
  return false;
}

void checkline(Tfilecheck &check, const Tcheckedline &line) {
  if (line.length > static_cast<unsigned long long>(kMaxLineLength)) {
    fail(check, line.number, kLineTooLong);
    if (check.report == nullptr) return;
  } else if (line.number == 1 && line.fields > kMaxClasses) {
    fail(check, line.number, kTooManyClasses);
    if (check.report == nullptr) return;
  }
  int kept = 0;
  for (int r = 0; r < check.active; ++r) {
    if (advance(check, check.readings[r], line)) check.readings[kept++] = check.readings[r];
  }
  check.active = kept;
  if (line.first != '?') return;
  if (++check.questions > kMaxQuestions) return fail(check, line.number, kTooManyQuestions);
  check.readings[check.active++] = {Treading::kFirstAnswer, line.number, 0};
}

void checkend(Tfilecheck &check) {
  for (int r = 0; r < check.active; ++r) {
    if (check.readings[r].expect == Treading::kFirstAnswer) {
      fail(check, check.readings[r].questionline, kQuestionWithoutAnswers);
    }
  }
  check.active = 0;
}

unsigned long long utf8length(const char *bytes, size_t length) {
  unsigned long long characters = 0;
  for (size_t i = 0; i < length; ++i) characters += (bytes[i] & 0xC0) != 0x80;
  return characters;
}

void measurefields(const char *text, bool utf8, Tcheckedline &line) {
  int longest = 0;
  line.fields = splitfields(text, INT_MAX, [&](const char *field, int length) {
    const auto characters = utf8 ? utf8length(field, static_cast<size_t>(length)) : length;
    longest = std::max(longest, static_cast<int>(characters));
  });
  line.longestfield = longest;
}

void checktextline(Tfilecheck &check, const char *text, long long length, long number) {
  Tcheckedline line = {number, text[0], static_cast<unsigned long long>(length), 0, 0};
  if (wantsfields(check, number)) measurefields(text, false, line);
  checkline(check, line);
}
