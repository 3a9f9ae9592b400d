// SPDX-License-Identifier: MIT
// The result list's two insertion sorts (by name after loading, by points after each round)
// and the crediting of an answer's classes by the prefix match.
#include "src/scoring.h"

#include <cstdint>
#include <cstring>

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
  std::memmove(&help[z + 1], &help[z], (count - z) * sizeof *help);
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

namespace {

// Which row of `liste` takes a credited name's point: the first of rows 0 .. CNR that
// strcompare matches, found fast by looking up each of the name's prefixes as long as a row's
// name (the lowest row found wins); made again when `liste`'s names or CNR change.
struct Tnameindex {
  static constexpr int kSlots = 128;  // 2 to the 7, above the 49 names
  struct Tslot {
    uint32_t hash;
    int16_t row;  // -1: free
    int16_t length;
  };
  int16_t count = -1;  // CNR it was made for; -1: none yet
  bool usable = false;
  uint32_t lengths = 0;  // bit L: some row's name has L characters
  char names[kMaxClasses + 1][kClassNameLength + 1];
  Tslot slots[kSlots];
};

Tnameindex nameindex;

// A short chain per character (times 33, plus it), mixed once where a slot is chosen.
constexpr uint32_t kHashStart = 5381u;
inline uint32_t hashstep(uint32_t hash, char c) {
  return (hash << 5) + hash + static_cast<unsigned char>(c);
}

// The first row at or after the probe start with this hash and name, or the free slot there.
Tnameindex::Tslot &findslot(const char *name, int length, uint32_t hash) {
  for (uint32_t at = (hash * 2654435769u) >> 25;; ++at) {
    Tnameindex::Tslot &slot = nameindex.slots[at & (Tnameindex::kSlots - 1)];
    if (slot.row < 0) return slot;
    if (slot.hash == hash && slot.length == length &&
        std::memcmp(nameindex.names[slot.row], name, length) == 0) {
      return slot;
    }
  }
}

bool indexcurrent() {
  if (nameindex.count != CNR || !nameindex.usable) return false;
  for (int i = 0; i <= CNR; ++i) {
    if (std::memcmp(nameindex.names[i], liste[i].klasse, sizeof liste[i].klasse) != 0) {
      return false;
    }
  }
  return true;
}

// Makes the index for the list as it stands, unless it is made already; false when the list is
// one it cannot serve (a count out of range, or a name without its terminator), which the
// plain walk then handles as it always did.
bool indexready() {
  if (indexcurrent()) return true;
  nameindex.count = CNR;
  nameindex.usable = CNR >= 0 && CNR <= kMaxClasses;
  if (!nameindex.usable) return false;
  nameindex.lengths = 0;
  for (Tnameindex::Tslot &slot : nameindex.slots) slot.row = -1;
  for (int i = 0; i <= CNR; ++i) {
    std::memcpy(nameindex.names[i], liste[i].klasse, sizeof liste[i].klasse);
    int length = static_cast<int>(strnlen(liste[i].klasse, sizeof liste[i].klasse));
    if (length == static_cast<int>(sizeof liste[i].klasse)) {
      nameindex.usable = false;
      return false;
    }
    uint32_t hash = kHashStart;
    for (int c = 0; c < length; ++c) hash = hashstep(hash, liste[i].klasse[c]);
    Tnameindex::Tslot &slot = findslot(liste[i].klasse, length, hash);
    // A name borne by an earlier row keeps that row.
    if (slot.row < 0) slot = {hash, static_cast<int16_t>(i), static_cast<int16_t>(length)};
    nameindex.lengths |= 1u << length;
  }
  return true;
}

// The row for `name` by the index; -1 when no row's name is a prefix of it.
int indexedrow(const char *name) {
  int best = -1;
  uint32_t hash = kHashStart;
  const int longest = 31 - __builtin_clz(nameindex.lengths | 1u);
  for (int length = 0; length <= longest; ++length) {
    if (nameindex.lengths & (1u << length)) {
      Tnameindex::Tslot &slot = findslot(name, length, hash);
      if (slot.row >= 0 && (best < 0 || slot.row < best)) best = slot.row;
    }
    if (name[length] == '\0') break;
    hash = hashstep(hash, name[length]);
  }
  return best;
}

void creditrow(const char *name, bool indexed) {
  if (indexed) {
    int row = indexedrow(name);
    if (row >= 0) ++liste[row].bewert;
    return;
  }
  for (int i = 0; i <= CNR; ++i) {
    if (strcompare(liste[i].klasse, name)) {
      ++liste[i].bewert;
      return;
    }
  }
}

}  // namespace

void modclass(const char *name) {
  creditrow(name, indexready());
}

void useanswer(Tquestion q, int anr) {
  // Crediting changes points only, so one look at the list's names serves the whole answer.
  bool indexed = indexready();
  int i = 0;
  do {
    creditrow(q.answer[anr].modclass[i].name, indexed);
    ++i;
  } while (i < kMaxNamesPerAnswer && q.answer[anr].modclass[i].name[0] != '\0');
  creditrow(kCounterRow, indexed);
}
