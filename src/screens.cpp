// SPDX-License-Identifier: MIT
// The question dialogue (layout, key input) and the results screen in up to three columns.
#include "src/screens.h"

#include <cstdio>

#include "console/console.h"
#include "src/questions.h"
#include "src/scoring.h"
#include "src/strings.h"

namespace {

const char kTitle[] = "TYPWAHL - Welcher Typ sind Sie?";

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
void putentry(char *entry) {
  int room = console::Screen::kColumns - console::column();
  if (room < strlength(entry)) entry[room] = '\0';
  console::put(entry);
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
    console::putf(" %d) ", i + 1);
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
    char entry[console::Screen::kColumns + 1];
    if (strcompare(list[i].klasse, kCounterRow)) {
      std::snprintf(entry, sizeof entry, "%-*s = %3d / %3d  ", kResultNameWidth, list[i].klasse,
                    NROQ, QNR);
    } else {
      std::snprintf(entry, sizeof entry, "%-*s = %3d %%    ", kResultNameWidth, list[i].klasse,
                    share(list[i].bewert));
    }
    putentry(entry);
    ++i;
  } while (i <= kMaxClasses && list[i].klasse[0] != '\0');
  console::moveTo(1, 25);
  console::putf("   \t\t   %s", kTitle);
}
