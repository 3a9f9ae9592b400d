// SPDX-License-Identifier: MIT
// The question dialogue (layout, key input) and the results screen in up to three columns.
#include "src/quiz/screens.h"

#include <cstdio>

#include "console/console.h"
#include "src/quiz/questions.h"
#include "src/quiz/scoring.h"
#include "src/quiz/strings.h"
#include "src/quiz/telling.h"

namespace {

const char kTitle[] = "TYPWAHL - Welcher Typ sind Sie?";
const char kPrompt[] = " Antwort (0=Ende): ";

// Row 1 stays empty, for a terminal one row short leaves it out.
constexpr int kQuestionRow = 2;
constexpr int kQuestionColumn = 2;
constexpr int kAnswerColumn = 5;
constexpr int kRightLimit = 79;
constexpr int kEntryWidth = 26;

// Waits for a key from 0 to `answers`. Every other key leaves the screen as it was; told line
// by line, it gets an answer, and a 0 is asked about before it ends the quiz.
int readanswerkey(const Tquestion &q, int answers) {
  for (;;) {
    const int key = console::readKey();
    const signed char antwort = static_cast<signed char>(key);
    const int k = antwort - 48;
    if (k < 0 || k > answers) {
      tellotherkey(key, q, answers);
    } else if (k == 0) {
      if (tellend(q, answers)) return 0;
    } else {
      tellkeytaken(antwort);
      return k;
    }
  }
}

// An entry ends before column 80: one that ran on into the next row would blank the start of
// that row's first entry and push the following entry over it, so that a class vanished from
// the results. Only a long name in the third column comes that far; it loses its end.
void putentry(const char *entry, int length) {
  int room = console::Screen::kColumns - console::column();
  console::put(entry, room < length ? room : length);
}

// The question and its numbered answers from row 2, the prompt below them; on the console, or
// on a screen of its own to see where it reaches.
template <class Tscreen>
int putquestion(Tscreen &screen, const Tquestion &q) {
  screen.moveTo(kQuestionColumn, kQuestionRow);
  putstring(screen, q.quest, kQuestionColumn, kRightLimit);
  screen.put("\n");
  int i = 0;
  do {
    char number[8];
    std::snprintf(number, sizeof number, " %d) ", i + 1);
    screen.put(number);
    putstring(screen, q.answer[i].answ, kAnswerColumn, kRightLimit);
    ++i;
  } while (i < kMaxAnswers && q.answer[i].answ[0] != '\0');
  screen.put("\n");
  screen.put(kPrompt);
  return i;
}

}  // namespace

int showquestion(const Tquestion &q) {
  Tconsole shown;
  return putquestion(shown, q);
}

int promptrow(const Tquestion &q) {
  console::Screen laidout;
  putquestion(laidout, q);
  return laidout.row();
}

void askquestion(Tquestionfile *dat) {
  Tquestion q = selectrandomq(dat);
  if (ENDE) return;
  const int answers = showquestion(q);
  tellquestion(q, answers);
  int k = readanswerkey(q, answers);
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
    // The widest entry, a name of 20 bytes and two counts of 11, ends well inside.
    char entry[console::Screen::kColumns + 1];
    const int namebytes = sizeof list[i].klasse;
    int length;
    if (strcompare(list[i].klasse, kCounterRow)) {
      length = std::snprintf(entry, sizeof entry, "%-14.*s = %3d / %3d  ", namebytes,
                             list[i].klasse, NROQ, QNR);
    } else {
      length = std::snprintf(entry, sizeof entry, "%-14.*s = %3d %%    ", namebytes, list[i].klasse,
                             share(list[i].bewert));
    }
    putentry(entry, length);
    ++i;
  } while (i <= kMaxClasses && list[i].klasse[0] != '\0');
  console::moveTo(1, kBannerRow);
  console::put("   \t\t   ");
  console::put(kTitle);
}
