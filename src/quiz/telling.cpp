// SPDX-License-Identifier: MIT
// The quiz's items as lines, for a player who hears or feels them one after the other: what a
// screen shows by its place (which question, the answers' numbers, the standing) is said in
// words, and a key that does nothing gets an answer, for nothing else shows it was none. The
// standing after an answer is only its lead (the whole on the key s): said each round, it was
// a third of a game's speech. A 0 asks first, for one slip on the keypad's large 0 would lose
// the whole game.
#include "src/quiz/telling.h"

#include <cstdio>

#include "console/console.h"
#include "src/quiz/questions.h"
#include "src/quiz/scoring.h"
#include "src/quiz/strings.h"

namespace {

const char kPress[] = "dr\201cken";  // "drücken" in CP437
const char kKeys[] = " f\201r die Antwort, w wiederholt die Frage, s Stand, h Hilfe, 0 beendet.";
const char kNoLead[] = "Noch keine Klasse vorne.";
const char kConfirm[] = "Wirklich beenden? 0 beendet, jede andere Taste spielt weiter. ";
// A class's name, which ends in its field.
constexpr int kNameBytes = sizeof(Tklasse::klasse);
// Tied classes said by name in the lead after an answer; more are said by their number.
constexpr int kNamedLeaders = 3;

// The answers' keys: "1", "1 oder 2", "1 bis 4".
void answerkeys(char *text, size_t size, int answers) {
  if (answers == 1) {
    std::snprintf(text, size, "1");
  } else if (answers == 2) {
    std::snprintf(text, size, "1 oder 2");
  } else {
    std::snprintf(text, size, "1 bis %d", answers);
  }
}

void askanswer(int answers) {
  char keys[16];
  answerkeys(keys, sizeof keys, answers);
  char prompt[48];
  std::snprintf(prompt, sizeof prompt, "Antwort %s (0 beendet): ", keys);
  console::ask(prompt);
}

void sayquestion(const Tquestion &q, int answers) {
  char line[sizeof(MIDSTRING) + 16];
  std::snprintf(line, sizeof line, "Frage %d von %d", NROQ + 1, QNR);
  console::say(line);
  console::sayAsFiled(q.quest, filedtexts.quest);
  for (int i = 0; i < answers; ++i) {
    std::snprintf(line, sizeof line, " %d) %s", i + 1, q.answer[i].answ);
    char filed[kFiledLine + 16];
    std::snprintf(filed, sizeof filed, " %d) %s", i + 1, filedtexts.answer[i]);
    console::sayAsFiled(line, filed);
  }
}

// The keys line; before the first question, with no answers to count, `answers` is 0.
void saykeys(int answers) {
  char keys[16];
  answerkeys(keys, sizeof keys, answers);
  char line[160];
  std::snprintf(line, sizeof line, "Tasten: %s%s", answers == 0 ? "Nummer" : keys, kKeys);
  console::say(line);
}

void sayhint(int answers) {
  char hint[64];
  if (answers == 1) {
    std::snprintf(hint, sizeof hint, "Bitte 1 %s, 0 beendet.", kPress);
  } else {
    std::snprintf(hint, sizeof hint, "Bitte 1 bis %d %s, 0 beendet.", answers, kPress);
  }
  console::say(hint);
}

// A row of the results as a line tells it: the class and its share, or for a row that the
// results screen shows as the counter, the questions answered of all.
void sayentry(char *text, size_t size, const Tklasse &row) {
  if (strcompare(row.klasse, kCounterRow)) {
    std::snprintf(text, size, "%.*s %d von %d", kNameBytes, row.klasse, NROQ, QNR);
  } else {
    std::snprintf(text, size, "%.*s %d %%", kNameBytes, row.klasse, share(row.bewert));
  }
}

// Room for an entry: a name, a blank and two numbers with their words.
constexpr size_t kEntrySize = kClassNameLength + 32;

// The whole standing on one line, in the order of the results screen.
void saywholestanding(const Tklasse *list) {
  char line[64 + kMaxClasses * (kEntrySize + 2)];
  int length = std::snprintf(line, sizeof line, "Stand nach %d von %d Fragen:", NROQ, QNR);
  for (int i = 0; i < CNR && length < static_cast<int>(sizeof line); ++i) {
    char entry[kEntrySize];
    sayentry(entry, sizeof entry, list[i]);
    length += std::snprintf(line + length, sizeof line - length, "%s %s", i == 0 ? "" : ",", entry);
  }
  console::say(line);
}

// The w, s and h keys; false for any other key.
bool tellaskedfor(int key, const Tquestion &q, int answers) {
  switch (key) {
    case 'w':
    case 'W':
      sayquestion(q, answers);
      return true;
    case 's':
    case 'S':
      saywholestanding(liste);
      return true;
    case 'h':
    case 'H':
    case '?':
      saykeys(answers);
      return true;
    default:
      return false;
  }
}

// The rows of the classes with the most points, in the order of their names, so that a tie is
// said alike each round although the results turn it; returns how many.
int leaders(const Tklasse *list, const Tklasse *lead[kMaxClasses]) {
  int count = 0;
  while (count < CNR && list[count].bewert == list[0].bewert) {
    int z = count;
    while (z > 0 && einskleinerzwei(list[count].klasse, lead[z - 1]->klasse)) {
      lead[z] = lead[z - 1];
      --z;
    }
    lead[z] = &list[count];
    ++count;
  }
  return count;
}

// "A", "A und B", "A, B und C" from `count` rows.
int joinnames(char *text, size_t size, const Tklasse *const *rows, int count) {
  int length = 0;
  for (int i = 0; i < count && length < static_cast<int>(size); ++i) {
    const char *before = i == 0 ? "" : i == count - 1 ? " und " : ", ";
    length +=
        std::snprintf(text + length, size - length, "%s%.*s", before, kNameBytes, rows[i]->klasse);
  }
  return length;
}

}  // namespace

void tellquestion(const Tquestion &q, int answers) {
  if (!console::tellsItems()) return;
  if (NROQ == 0) saykeys(0);
  sayquestion(q, answers);
  askanswer(answers);
}

void tellotherkey(int key, const Tquestion &q, int answers) {
  if (!console::tellsItems()) return;
  if (!tellaskedfor(key, q, answers)) sayhint(answers);
  askanswer(answers);
}

bool tellend(const Tquestion &q, int answers) {
  if (!console::tellsItems()) return true;
  console::echo("0");
  console::ask(kConfirm);
  const int key = console::readKey();
  if (key == '0') {
    console::echo("0");
    return true;
  }
  console::echo("");
  tellaskedfor(key, q, answers);
  askanswer(answers);
  return false;
}

void tellkeytaken(char key) {
  const char text[2] = {key, '\0'};
  console::echo(text);
}

void saystanding(const Tklasse *list) {
  if (!console::tellsItems()) return;
  const Tklasse *lead[kMaxClasses];
  const int count = leaders(list, lead);
  const int percent = share(list[0].bewert);
  char line[64 + kMaxClasses * (kClassNameLength + 6)];
  if (list[0].bewert <= 0) {
    // Classes with 0 % each are no lead.
    std::snprintf(line, sizeof line, "%s", kNoLead);
  } else if (count == 1) {
    std::snprintf(line, sizeof line, "Vorne: %.*s mit %d %%", kNameBytes, lead[0]->klasse, percent);
  } else if (count <= kNamedLeaders) {
    int length = std::snprintf(line, sizeof line, "Vorne: ");
    length += joinnames(line + length, sizeof line - length, lead, count);
    std::snprintf(line + length, sizeof line - length, " mit je %d %%", percent);
  } else {
    std::snprintf(line, sizeof line, "Vorne: %d Klassen mit je %d %%", count, percent);
  }
  console::say(line);
}

void sayresults(const Tklasse *list) {
  if (!console::tellsItems()) return;
  char line[64 + kMaxClasses * (kClassNameLength + 6)];
  std::snprintf(line, sizeof line, "Ergebnis nach %d von %d Fragen:", NROQ, QNR);
  console::say(line);
  for (int i = 0; i < CNR; ++i) {
    sayentry(line, sizeof line, list[i]);
    console::say(line);
  }
  // The verdict, once a class has points at all.
  if (NROQ == 0 || list[0].bewert <= 0) return;
  const Tklasse *lead[kMaxClasses];
  const int count = leaders(list, lead);
  int length = std::snprintf(line, sizeof line, "Ihr Typ: ");
  length += joinnames(line + length, sizeof line - length, lead, count);
  std::snprintf(line + length, sizeof line - length, count == 1 ? " (%d %%)" : " (je %d %%)",
                share(list[0].bewert));
  console::say(line);
}
