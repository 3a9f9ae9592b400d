// SPDX-License-Identifier: MIT
// The result list's two insertion sorts (by name after loading, by points after each round)
// and the crediting of an answer's classes by the prefix match.
#include "src/scoring.h"

#include "src/strings.h"

namespace {

constexpr int kNameBytes = kClassNameLength;

// Rebuilds the tail of the list behind `count` class rows.
void appendcounterrow(Tklasse *res, int count) {
  strcopyp(kCounterRow, res[count].klasse, 0, '\0');
  res[count].bewert = 1;
  res[count + 1].klasse[0] = '\0';
  res[count + 1].bewert = 0;
}

// Inserts `row` at position z of the `count` sorted rows of `help`.
void insertrow(Tklasse *help, int count, int z, const Tklasse &row) {
  for (int m = count; m > z; --m) help[m] = help[m - 1];
  help[z] = row;
}

}  // namespace

void sortclasses(Tklasse *res) {
  Tresult help;
  int i = 0;
  do {
    Tklasse row;
    strcopyp(res[i].klasse, row.klasse, 0, kNameBytes);
    row.bewert = 0;
    // Before the first name that is not less: of two equal names the later one stands first.
    int z = 0;
    while (z < i && einskleinerzwei(help[z].klasse, row.klasse)) ++z;
    insertrow(help, i, z, row);
    ++i;
  } while (i < kMaxClasses && res[i].klasse[0] != '\0');
  for (int z = 0; z < i; ++z) res[z] = help[z];
  appendcounterrow(res, i);
}

void sortresults(Tklasse *res) {
  Tresult help;
  res[CNR].klasse[0] = '\0';
  int i = 0;
  do {
    Tklasse row;
    strcopyp(res[i].klasse, row.klasse, 0, kNameBytes);
    row.bewert = res[i].bewert;
    // Before the first row with no more points: equal points come out in reverse.
    int z = 0;
    while (z < i && einskleinerzweii(help[z].bewert, row.bewert)) ++z;
    insertrow(help, i, z, row);
    ++i;
  } while (i < CNR && res[i].klasse[0] != '\0');
  for (int z = 0; z < i; ++z) res[z] = help[z];
  appendcounterrow(res, i);
}

void modclass(const char *name) {
  for (int i = 0; i <= CNR; ++i) {
    if (strcompare(liste[i].klasse, name)) {
      ++liste[i].bewert;
      return;
    }
  }
}

void useanswer(Tquestion q, int anr) {
  int i = 0;
  do {
    modclass(q.answer[anr].modclass[i].name);
    ++i;
  } while (i < kMaxNamesPerAnswer && q.answer[anr].modclass[i].name[0] != '\0');
  modclass(kCounterRow);
}
