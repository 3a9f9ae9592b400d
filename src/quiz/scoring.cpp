// SPDX-License-Identifier: MIT
// The result list's two orders (by name after loading, by points after each round) and the
// crediting of an answer's classes by the prefix match.
#include "src/quiz/scoring.h"

#include "src/quiz/strings.h"

namespace {

// The name bytes every copy of a row moves: a longer name comes out cut to them.
constexpr int kNameBytes = kClassNameLength;

// Rebuilds the tail of the list behind `count` class rows.
void appendcounterrow(Tklasse *res, int count) {
  strcopyp(kCounterRow, res[count].klasse, 0, '\0');
  res[count].bewert = 1;
  res[count + 1].klasse[0] = '\0';
  res[count + 1].bewert = 0;
}

// The shift of both sorts: the carried row (`w`, `b`) goes to position z of `help`, and each row
// from there on down to the end marker at position i moves one place on; what stood behind the
// marker is carried out last and dropped.
void shiftin(Tklasse *help, int z, int i, LONGSTRING w, int16_t b) {
  LONGSTRING h;
  for (; z <= i + 1; ++z) {
    strcopyp(help[z].klasse, h, 0, kNameBytes);
    strcopyp(w, help[z].klasse, 0, kNameBytes);
    strcopyp(h, w, 0, kNameBytes);
    const int16_t a = help[z].bewert;
    help[z].bewert = b;
    b = a;
  }
}

}  // namespace

void sortclasses(Tklasse *res) {
  Tresult help = {};
  LONGSTRING w;
  // The end marker: no name sorts after it, and the scan below stops at it in any case.
  for (int k = 0; k < kNameBytes; ++k) help[0].klasse[k] = '\xFE';
  int i = 0;
  do {
    strcopyp(res[i].klasse, w, 0, kNameBytes);
    // Before the first name that is not less: of two equal names the later one stands first.
    int z = 0;
    while (z < i && einskleinerzwei(help[z].klasse, w)) ++z;
    shiftin(help, z, i, w, 0);
    ++i;
  } while (i < kMaxClasses && res[i].klasse[0] != '\0');
  for (int z = 0; z < i; ++z) {
    strcopyp(help[z].klasse, res[z].klasse, 0, kNameBytes);
    res[z].bewert = 0;
  }
  appendcounterrow(res, i);
}

void sortresults(Tklasse *res) {
  res[CNR].klasse[0] = '\0';
  Tresult help = {};
  LONGSTRING w;
  // The end marker: class points are never below 0, and the scan stops at it in any case.
  help[0].bewert = -1;
  int i = 0;
  do {
    strcopyp(res[i].klasse, w, 0, kNameBytes);
    const int16_t b = res[i].bewert;
    // Before the first class with no more points: of equal points the later one stands first.
    int z = 0;
    while (z < i && einskleinerzweii(help[z].bewert, b)) ++z;
    shiftin(help, z, i, w, b);
    ++i;
  } while (i < CNR && res[i].klasse[0] != '\0');
  for (int z = 0; z < i; ++z) {
    strcopyp(help[z].klasse, res[z].klasse, 0, kNameBytes);
    res[z].bewert = help[z].bewert;
  }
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

int share(int points) {
  if (NROQ == 0) return 0;
  return static_cast<int>(static_cast<long>(points) * 100 / NROQ);
}
