// SPDX-License-Identifier: MIT
// The question dialogue (layout, key input) and the results screen in up to three columns.
#include "src/screens.h"

#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "src/questions.h"
#include "src/scoring.h"
#include "src/strings.h"

namespace {

const char kTitle[] = "TYPWAHL - welcher Typ sind Sie?";

constexpr int kQuestionColumn = 2;
constexpr int kAnswerColumn = 5;
constexpr int kRightLimit = 79;
constexpr int kEntryWidth = 26;

// Waits for a key from 0 to `answers`; every other key is ignored without a trace.
int readanswerkey(int answers) {
  for (;;) {
    signed char antwort = static_cast<signed char>(console::readKey());
    int k = antwort - 48;
    if (k >= 0 && k <= answers) return k;
  }
}

// An entry ends before column 80: one that ran on into the next row would blank the start of
// that row's first entry and push the following entry over it, so that a class vanished from
// the results. Only a long name in the third column comes that far; it loses its end.
void putentry(const char *entry, int length) {
  int room = console::Screen::kColumns - console::column();
  console::put(entry, room < length ? room : length);
}

// The entry's parts as "%-14s" and "%3d" would write them, without a formatter's cost: a
// results screen is up to 49 of them a round.
char *putname(char *to, const char *name) {
  int length = static_cast<int>(strnlen(name, sizeof(Tklasse::klasse)));
  std::memcpy(to, name, length);
  to += length;
  for (; length < kResultNameWidth; ++length) *to++ = ' ';
  return to;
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

char *puttext(char *to, const char *text) {
  while (*text != '\0') *to++ = *text++;
  return to;
}

int share(int points) {
  if (NROQ == 0) return 0;
  return static_cast<int>(static_cast<long>(points) * 100 / NROQ);
}

}  // namespace

int showquestion(const Tquestion &q) {
  console::moveTo(kQuestionColumn, 2);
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
  console::put("\n Antwort (0=Ende): ");
  return i;
}

void askquestion(FILE *dat) {
  Tquestion q = selectrandomq(dat);
  if (ENDE) return;
  int k = readanswerkey(showquestion(q));
  if (k == 0) {
    ENDE = 1;
    return;
  }
  useanswer(q, k - 1);
  ++NROQ;
}

void showresults(Tklasse *list) {
  console::clear();
  int startzeile = 24 - CNR / 3;
  console::moveTo(1, startzeile - 1);
  int x = 0;
  int i = 0;
  do {
    if (console::row() > 23) {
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
  console::moveTo(1, 25);
  console::putf("   \t\t   %s", kTitle);
}
