// SPDX-License-Identifier: MIT
// The records, limits and run globals of one quiz run.
#pragma once

#include <cstdint>

typedef char LONGSTRING[511];
typedef char MIDSTRING[255];
typedef char SHORTSTRING[80];
typedef char *STRING;

constexpr int TRUE = 1;
constexpr int FALSE = 0;

// Limits of the question file, each following from an array size below.
constexpr int kMaxLineLength = sizeof(LONGSTRING) - 1;   // 510
constexpr int kMaxAnswerLength = sizeof(MIDSTRING) - 1;  // 254
constexpr int kMaxNameLength = sizeof(SHORTSTRING) - 1;  // 79
constexpr int kMaxClasses = 48;
constexpr int kMaxQuestions = 500;
constexpr int kMaxAnswers = 7;
constexpr int kMaxNamesPerAnswer = 29;
constexpr int kClassNameLength = 19;

struct Tklasse {
  char klasse[kClassNameLength + 1];
  int16_t bewert;
};

// The name of the counter row, which shows the questions answered and the questions in the file.
constexpr char kCounterRow[] = "Anzahl Fragen";

// Class rows, then the counter row, then a row with an empty name.
typedef Tklasse Tresult[kMaxClasses + 2];

struct Tmodclass {
  SHORTSTRING name;
};

struct Tanswer {
  MIDSTRING answ;
  Tmodclass modclass[kMaxNamesPerAnswer + 1];  // ended by an empty name
};

struct Tquestion {
  LONGSTRING quest;
  Tanswer answer[kMaxAnswers + 1];  // ended by an empty answer text
};

extern int16_t ENDE;               // 1 once the quiz is to stop
extern int16_t QNR;                // questions in the file
extern int16_t CNR;                // classes in the result list
extern int16_t NROQ;               // questions answered so far
extern int fragen[kMaxQuestions];  // 1 = asked in this run
extern Tresult liste;
