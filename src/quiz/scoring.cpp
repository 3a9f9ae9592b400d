// SPDX-License-Identifier: MIT
// The result list's two orders (by name after loading, by points after each round) and the
// crediting of an answer's classes by the prefix match.
#include "src/quiz/scoring.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "src/quiz/strings.h"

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

namespace {

// The index of the crediting, told by sortresults where its rows went (further below).
void followsort(const Tklasse *res, const uint8_t *placeof, int count);

// The orders below give each of the first `count` rows its place in `placeof`: most points
// first and of equal points the later row first, as inserting each row before the first with no
// more points does.

// The points of a list stay within a few dozen of each other, so each row's place follows from
// how many rows have more points and how many later rows have as many; false when the points
// spread wider than that.
bool placebycounting(const Tklasse *res, int count, uint8_t *placeof) {
  constexpr int kSpread = 128;
  int least = res[0].bewert, most = res[0].bewert;
  for (int i = 1; i < count; ++i) {
    least = std::min<int>(least, res[i].bewert);
    most = std::max<int>(most, res[i].bewert);
  }
  if (most - least >= kSpread) return false;
  uint8_t next[kSpread] = {};  // how many rows have these points, then where the next one goes
  for (int i = 0; i < count; ++i) ++next[res[i].bewert - least];
  uint8_t before = 0;
  for (int points = most - least; points >= 0; --points) {
    const uint8_t these = next[points];
    next[points] = before;
    before = static_cast<uint8_t>(before + these);
  }
  for (int i = count - 1; i >= 0; --i) placeof[i] = next[res[i].bewert - least]++;
  return true;
}

void placebykeys(const Tklasse *res, int count, uint8_t *placeof) {
  // Points and row number in one key, so that the order is by the key alone.
  uint32_t keys[kMaxClasses + 2];
  for (int i = 0; i < count; ++i) {
    keys[i] = static_cast<uint32_t>(res[i].bewert + 32768) << 8 | static_cast<uint32_t>(i);
  }
  // The list comes sorted from the round before, and the rows of equal points change their
  // order each time: turning each run of equal points first leaves less to sort.
  for (int start = 0; start < count;) {
    int end = start + 1;
    while (end < count && keys[end] >> 8 == keys[start] >> 8) ++end;
    for (int a = start, b = end - 1; a < b; ++a, --b) std::swap(keys[a], keys[b]);
    start = end;
  }
  for (int i = 1; i < count; ++i) {
    const uint32_t key = keys[i];
    int z = i;
    for (; z > 0 && keys[z - 1] < key; --z) keys[z] = keys[z - 1];
    keys[z] = key;
  }
  for (int z = 0; z < count; ++z) placeof[keys[z] & 0xFF] = static_cast<uint8_t>(z);
}

// Moves each row to its place, its name cut to its first kNameBytes bytes.
void moverows(Tklasse *res, const uint8_t *placeof, int count) {
  Tresult moved;
  for (int i = 0; i < count; ++i) {
    Tklasse &row = moved[placeof[i]];
    row = res[i];
    row.klasse[kNameBytes] = '\0';
  }
  std::memcpy(res, moved, count * sizeof *res);
}

}  // namespace

void sortresults(Tklasse *res) {
  res[CNR].klasse[0] = '\0';
  int count = 1;  // row 0 whatever its name
  while (count < CNR && res[count].klasse[0] != '\0') ++count;
  uint8_t placeof[kMaxClasses + 2];
  if (!placebycounting(res, count, placeof)) placebykeys(res, count, placeof);
  moverows(res, placeof, count);
  appendcounterrow(res, count);
  followsort(res, placeof, count);
}

namespace {

// Which row of `liste` takes a credited name's point: the lowest of rows 0 .. CNR whose name
// strcompare finds to be a prefix of it. The names are kept by slot, the row each was in when
// the index was made; `rowof` says where each stands now, so that the sort after each round
// only moves row numbers. Before each use the kept names are compared with the list, so any
// other change to a name or to CNR makes the index again.
struct Tnameindex {
  static constexpr int kSlots = kMaxClasses + 1;
  static constexpr int kBucketBits = 7;
  static constexpr int kBuckets = 1 << kBucketBits;  // above the 49 names
  static constexpr int kWords = 3;  // the 19 bytes a name can have, in 8-byte words
  // A name as the look-up compares it: its bytes, and which of them count.
  struct Tprefix {
    uint64_t bytes[kWords];
    uint64_t mask[kWords];
  };
  bool made = false;
  int16_t count = 0;  // CNR it was made for
  // The first bytes every non-empty name has (up to one word) choose a name's bucket.
  uint64_t keymask = 0;
  static constexpr uint8_t kNoSlot = 0xFF;
  uint8_t empties = kNoSlot;  // the first slot of an empty name, which is a prefix of anything
  uint8_t heads[kBuckets];
  uint8_t next[kSlots];  // the next slot in the same bucket, or of an empty name
  uint8_t rowof[kSlots];
  char names[kSlots][kClassNameLength + 1];
  Tprefix prefixes[kSlots];
};

Tnameindex nameindex;

constexpr int kWordBytes = 8;
constexpr int kNoRow = 0xFF;

inline uint64_t word(const char *bytes) {
  uint64_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

inline uint32_t halfword(const char *bytes) {
  uint32_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// A mask of the first `length` bytes of a word, in memory order whatever the byte order.
uint64_t firstbytes(int length) {
  if (length <= 0) return 0;
  if (length >= kWordBytes) return ~uint64_t{0};
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return ~uint64_t{0} << (8 * (kWordBytes - length));
#else
  return (uint64_t{1} << (8 * length)) - 1;
#endif
}

inline int bucketof(uint64_t key) {
  return static_cast<int>((key * 0x9E3779B97F4A7C15u) >> (64 - Tnameindex::kBucketBits));
}

// A credited name's first 24 bytes. Those past its terminator may be anything: a row's name
// has no zero before its own terminator, so it differs from the credited name there already.
struct Tcredited {
  uint64_t words[Tnameindex::kWords];
};

// From a text with at least 24 bytes to read.
Tcredited creditedfrom(const char *text) {
  return {{word(text), word(text + kWordBytes), word(text + 2 * kWordBytes)}};
}

bool indexcurrent() {
  if (!nameindex.made || nameindex.count != CNR) return false;
  uint64_t differ = 0;
  for (int s = 0; s <= nameindex.count; ++s) {
    const char *row = liste[nameindex.rowof[s]].klasse;
    const char *kept = nameindex.names[s];
    differ |= (word(row) ^ word(kept)) | (word(row + kWordBytes) ^ word(kept + kWordBytes)) |
              (halfword(row + 2 * kWordBytes) ^ halfword(kept + 2 * kWordBytes));
  }
  return differ == 0;
}

void addslot(int s, int length) {
  const char *name = liste[s].klasse;
  std::memcpy(nameindex.names[s], name, sizeof liste[s].klasse);
  nameindex.rowof[s] = static_cast<uint8_t>(s);
  // The whole name's room, a fixed move; the mask keeps only the name's own bytes.
  char bytes[Tnameindex::kWords * kWordBytes] = {};
  std::memcpy(bytes, name, sizeof liste[s].klasse);
  Tnameindex::Tprefix &prefix = nameindex.prefixes[s];
  for (int w = 0; w < Tnameindex::kWords; ++w) {
    prefix.mask[w] = firstbytes(length - w * kWordBytes);
    prefix.bytes[w] = word(bytes + w * kWordBytes) & prefix.mask[w];
  }
  uint8_t &head = length == 0 ? nameindex.empties
                              : nameindex.heads[bucketof(prefix.bytes[0] & nameindex.keymask)];
  nameindex.next[s] = head;
  head = static_cast<uint8_t>(s);
}

// Makes the index for the list as it stands, unless it is made already; false when the list is
// one it cannot serve (a count out of range, or a name without its terminator), which the
// plain walk then handles as it always did.
bool indexready() {
  if (indexcurrent()) return true;
  nameindex.made = false;
  if (CNR < 0 || CNR > kMaxClasses) return false;
  int lengths[Tnameindex::kSlots];
  int shortest = kWordBytes;
  for (int i = 0; i <= CNR; ++i) {
    lengths[i] = static_cast<int>(strnlen(liste[i].klasse, sizeof liste[i].klasse));
    if (lengths[i] == static_cast<int>(sizeof liste[i].klasse)) return false;
    if (lengths[i] > 0 && lengths[i] < shortest) shortest = lengths[i];
  }
  nameindex.keymask = firstbytes(shortest);
  nameindex.empties = Tnameindex::kNoSlot;
  std::memset(nameindex.heads, Tnameindex::kNoSlot, sizeof nameindex.heads);
  // From the last slot on, so that each bucket lists its slots in order.
  for (int i = CNR; i >= 0; --i) addslot(i, lengths[i]);
  nameindex.count = CNR;
  nameindex.made = true;
  return true;
}

inline bool isprefix(const Tnameindex::Tprefix &prefix, const Tcredited &name) {
  uint64_t differ = 0;
  for (int w = 0; w < Tnameindex::kWords; ++w) {
    differ |= (name.words[w] ^ prefix.bytes[w]) & prefix.mask[w];
  }
  return differ == 0;
}

// The row for `name` by the index; -1 when no row's name is a prefix of it.
int indexedrow(const Tcredited &name) {
  int best = kNoRow;
  for (int s = nameindex.empties; s != Tnameindex::kNoSlot; s = nameindex.next[s]) {
    if (nameindex.rowof[s] < best) best = nameindex.rowof[s];
  }
  for (int s = nameindex.heads[bucketof(name.words[0] & nameindex.keymask)];
       s != Tnameindex::kNoSlot; s = nameindex.next[s]) {
    if (nameindex.rowof[s] < best && isprefix(nameindex.prefixes[s], name)) {
      best = nameindex.rowof[s];
    }
  }
  return best == kNoRow ? -1 : best;
}

void followsort(const Tklasse *res, const uint8_t *placeof, int count) {
  // The sort moved rows 0 .. count - 1 among themselves, all of them rows 0 .. CNR; what else it
  // wrote, the counter row and the end mark, the comparison before the next use sees.
  if (res != liste || !nameindex.made || nameindex.count != CNR) return;
  for (int s = 0; s <= nameindex.count; ++s) {
    if (nameindex.rowof[s] < count) nameindex.rowof[s] = placeof[nameindex.rowof[s]];
  }
}

// The plain rule, for a list the index cannot serve.
void walkrows(const char *name) {
  for (int i = 0; i <= CNR; ++i) {
    if (strcompare(liste[i].klasse, name)) {
      ++liste[i].bewert;
      return;
    }
  }
}

void creditrow(const char *name, const Tcredited &credited, bool indexed) {
  if (!indexed) {
    walkrows(name);
    return;
  }
  int row = indexedrow(credited);
  if (row >= 0) ++liste[row].bewert;
}

// A name with room behind it for the look-up's 24 bytes.
struct Tpadded {
  char text[Tnameindex::kWords * kWordBytes];
};
static_assert(sizeof kCounterRow <= sizeof(Tpadded), "the counter row's name fits");

constexpr Tpadded padded(const char *name) {
  Tpadded result = {};
  for (int i = 0; name[i] != '\0'; ++i) result.text[i] = name[i];
  return result;
}

constexpr Tpadded kCounterText = padded(kCounterRow);

}  // namespace

void modclass(const char *name) {
  // The name may end anywhere: only its first kClassNameLength bytes can meet a row's name.
  char text[Tnameindex::kWords * kWordBytes] = {};
  std::memcpy(text, name, strnlen(name, kClassNameLength));
  creditrow(name, creditedfrom(text), indexready());
}

void useanswer(Tquestion q, int anr) {
  // Crediting changes points only, so one look at the list's names serves the whole answer.
  bool indexed = indexready();
  static_assert(sizeof(SHORTSTRING) >= sizeof(Tcredited), "a name has 24 bytes to read");
  int i = 0;
  do {
    const char *name = q.answer[anr].modclass[i].name;
    creditrow(name, creditedfrom(name), indexed);
    ++i;
  } while (i < kMaxNamesPerAnswer && q.answer[anr].modclass[i].name[0] != '\0');
  creditrow(kCounterRow, creditedfrom(kCounterText.text), indexed);
}
