// SPDX-License-Identifier: MIT
// The quiz's items as lines: what a screen shows by its place (which question, the numbers of
// the answers, the standing) is said in words, and a key that does nothing on the screen gets an
// answer, for nothing else shows that it was no answer.
#include "src/quiz/telling.h"

#include <cstdio>

#include "console/console.h"
#include "src/quiz/scoring.h"
#include "src/quiz/strings.h"

namespace {

const char kPrompt[] = " Antwort (0=Ende): ";
const char kPress[] = "dr\201cken";  // "drücken" in CP437

// Whether the front end reads the items out; the screen's front ends do not, and no round
// spends time on putting lines together for nobody.
bool tells() {
  return console::tellsitems();
}

}  // namespace

void tellquestion(const Tquestion &q, int answers) {
  if (!tells()) return;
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

void tellotherkey(int key, const Tquestion &q, int answers) {
  (void)key;
  (void)q;
  if (!tells()) return;
  char hint[64];
  if (answers == 1) {
    std::snprintf(hint, sizeof hint, "Bitte 1 %s, 0 beendet.", kPress);
  } else {
    std::snprintf(hint, sizeof hint, "Bitte 1 bis %d %s, 0 beendet.", answers, kPress);
  }
  console::say(hint);
  console::ask(kPrompt);
}

bool tellend() {
  return true;
}

void tellkeytaken(char key) {
  const char text[2] = {key, '\0'};
  console::echo(text);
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
  if (!tells()) return;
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
  if (!tells()) return;
  char line[kEntrySize];
  std::snprintf(line, sizeof line, "Ergebnis nach %d von %d Fragen:", NROQ, QNR);
  console::say(line);
  for (int i = 0; i < CNR; ++i) {
    sayentry(line, sizeof line, list[i]);
    console::say(line);
  }
}
