// SPDX-License-Identifier: MIT
// The question dialogue (layout, key input) and the results screen in up to three columns.
#include "src/quiz/screens.h"

#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "src/quiz/questions.h"
#include "src/quiz/scoring.h"
#include "src/quiz/strings.h"

namespace {

const char kTitle[] = "TYPWAHL - Welcher Typ sind Sie?";
const char kPrompt[] = " Antwort (0=Ende): ";
const char kPress[] = "dr\201cken";  // "drücken" in CP437

// Row 1 stays empty, for a terminal one row short leaves it out.
constexpr int kQuestionRow = 2;
constexpr int kQuestionColumn = 2;
constexpr int kAnswerColumn = 5;
constexpr int kRightLimit = 79;
constexpr int kEntryWidth = 26;

// Waits for a key from 0 to `answers`. Every other key leaves the screen as it was; told line
// by line, it gets a line that names the keys taken, for nothing else shows that it was no
// answer.
int readanswerkey(int answers) {
  for (;;) {
    signed char antwort = static_cast<signed char>(console::readKey());
    int k = antwort - 48;
    if (k >= 0 && k <= answers) {
      const char key[2] = {antwort, '\0'};
      console::echo(key);
      return k;
    }
    if (!console::tellsItems()) continue;
    char hint[64];
    if (answers == 1) {
      std::snprintf(hint, sizeof hint, "Bitte 1 %s, 0 beendet.", kPress);
    } else {
      std::snprintf(hint, sizeof hint, "Bitte 1 bis %d %s, 0 beendet.", answers, kPress);
    }
    console::say(hint);
    console::ask(kPrompt);
  }
}

// The question told line by line: which of how many, its text, its answers, the prompt.
void sayquestion(const Tquestion &q, int answers) {
  if (!console::tellsItems()) return;
  char line[sizeof(MIDSTRING) + 16];
  std::snprintf(line, sizeof line, "Frage %d von %d", NROQ + 1, QNR);
  console::say(line);
  console::say(q.quest);
  for (int i = 0; i < answers; ++i) {
    std::snprintf(line, sizeof line, " %d) %s", i + 1, q.answer[i].answ);
    console::say(line);
  }
  console::ask(kPrompt);
}

// An entry ends before column 80: one that ran on into the next row would blank the start of
// that row's first entry and push the following entry over it, so that a class vanished from
// the results. Only a long name in the third column comes that far; it loses its end.
void putentry(const char *entry, int length) {
  int room = console::Screen::kColumns - console::column();
  console::put(entry, room < length ? room : length);
}

// The entry's parts as "%-14s" and "%3d" would write them, without a formatter's cost: a
// results screen is up to 49 of them a round. `to` has room for a name and 16 bytes more.
char *putname(char *to, const char *name) {
  constexpr char kBlanks[] = "                ";
  static_assert(sizeof kBlanks - 1 >= kResultNameWidth, "the blanks fill the narrowest name");
  const int length = static_cast<int>(strnlen(name, sizeof(Tklasse::klasse)));
  std::memcpy(to, name, sizeof(Tklasse::klasse));
  std::memcpy(to + length, kBlanks, sizeof kBlanks - 1);
  return to + (length < kResultNameWidth ? kResultNameWidth : length);
}

char *putnumber(char *to, int value) {
  char digits[12];
  int n = 0;
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : value;
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits[n++] = '-';
  for (int pad = n; pad < 3; ++pad) *to++ = ' ';
  while (n > 0) *to++ = digits[--n];
  return to;
}

template <size_t N>
char *puttext(char *to, const char (&text)[N]) {
  std::memcpy(to, text, N - 1);
  return to + N - 1;
}

int share(int points) {
  if (NROQ == 0) return 0;
  return static_cast<int>(static_cast<long>(points) * 100 / NROQ);
}

}  // namespace

int showquestion(const Tquestion &q) {
  console::moveTo(kQuestionColumn, kQuestionRow);
  putstring(q.quest, kQuestionColumn, kRightLimit);
  console::put("\n");
  int i = 0;
  do {
    // " %d) " without the formatter: at most seven answers, one digit.
    const char number[] = {' ', static_cast<char>('1' + i), ')', ' ', '\0'};
    console::put(number);
    putstring(q.answer[i].answ, kAnswerColumn, kRightLimit);
    ++i;
  } while (i < kMaxAnswers && q.answer[i].answ[0] != '\0');
  console::put("\n");
  console::put(kPrompt);
  return i;
}

void askquestion(Tquestionfile *dat) {
  Tquestion q = selectrandomq(dat);
  if (ENDE) return;
  const int answers = showquestion(q);
  sayquestion(q, answers);
  int k = readanswerkey(answers);
  if (k == 0) {
    ENDE = 1;
    return;
  }
  useanswer(q, k - 1);
  ++NROQ;
}

void showresults(Tklasse *list) {
  console::clear();
  int startzeile = firstresultsrow(CNR);
  console::moveTo(1, startzeile - 1);
  int x = 0;
  int i = 0;
  do {
    if (console::row() >= kLastResultsRow) {
      ++x;
      console::moveTo(1, startzeile - 1);
    }
    console::moveTo(x * kEntryWidth + 2, console::row() + 1);
    // The widest entry, a name of 19 characters and two counts of 11, ends well inside.
    char entry[console::Screen::kColumns + 1];
    char *end = putname(entry, list[i].klasse);
    if (strcompare(list[i].klasse, kCounterRow)) {
      end = putnumber(puttext(end, " = "), NROQ);
      end = puttext(putnumber(puttext(end, " / "), QNR), "  ");
    } else {
      end = puttext(putnumber(puttext(end, " = "), share(list[i].bewert)), " %    ");
    }
    putentry(entry, static_cast<int>(end - entry));
    ++i;
  } while (i <= kMaxClasses && list[i].klasse[0] != '\0');
  console::moveTo(1, kBannerRow);
  console::put("   \t\t   ");
  console::put(kTitle);
}

namespace {

// A row of the results as a line tells it: the class and its share, or for a row that the
// results screen shows as the counter, the questions answered of all.
void sayentry(char *text, size_t size, const Tklasse &row) {
  if (strcompare(row.klasse, kCounterRow)) {
    std::snprintf(text, size, "%s %d von %d", row.klasse, NROQ, QNR);
  } else {
    std::snprintf(text, size, "%s %d %%", row.klasse, share(row.bewert));
  }
}

// Room for an entry: a name, a blank and two numbers with their words.
constexpr size_t kEntrySize = kClassNameLength + 32;

}  // namespace

void saystanding(const Tklasse *list) {
  if (!console::tellsItems()) return;
  char line[64 + kMaxClasses * (kEntrySize + 2)];
  int length = std::snprintf(line, sizeof line, "Stand nach %d von %d Fragen:", NROQ, QNR);
  for (int i = 0; i < CNR && length < static_cast<int>(sizeof line); ++i) {
    char entry[kEntrySize];
    sayentry(entry, sizeof entry, list[i]);
    length += std::snprintf(line + length, sizeof line - length, "%s %s", i == 0 ? "" : ",", entry);
  }
  console::say(line);
}

void sayresults(const Tklasse *list) {
  if (!console::tellsItems()) return;
  char line[kEntrySize];
  std::snprintf(line, sizeof line, "Ergebnis nach %d von %d Fragen:", NROQ, QNR);
  console::say(line);
  for (int i = 0; i < CNR; ++i) {
    sayentry(line, sizeof line, list[i]);
    console::say(line);
  }
}
