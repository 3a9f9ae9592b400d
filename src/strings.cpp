// SPDX-License-Identifier: MIT
// The string functions of the quiz (copies, the prefix match, the name order) and putstring,
// which prints a text word by word and wraps before a word that would pass the right limit.
#include "src/strings.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "console/console.h"

namespace {

// Whether `length` bytes at `a` and at `b` lie apart.
bool apart(const char *a, const char *b, size_t length) {
  auto at = [](const char *p) { return reinterpret_cast<uintptr_t>(p); };
  return at(a) + length <= at(b) || at(b) + length <= at(a);
}

}  // namespace

void strcopyp(const char *s, STRING d, int start, char c) {
  const char *from = s + start;
  const char stops[] = {c, '\0'};
  size_t length = std::strcspn(from, stops);
  if (apart(from, d, length + 1)) {
    std::memcpy(d, from, length);
    d[length] = '\0';
    return;
  }
  // Overlapping texts are copied front to back, as they always were.
  int i = start;
  while (s[i] != c && s[i] != '\0') {
    d[i - start] = s[i];
    ++i;
  }
  d[i - start] = '\0';
}

void strcopyp(const char *s, STRING d, int start, int anz) {
  const char *from = s + start;
  if (anz > 0 && apart(from, d, anz)) {
    std::memcpy(d, from, anz);
  } else {
    // Overlapping fields are copied front to back, as they always were.
    for (int i = 0; i < anz; ++i) d[i] = from[i];
  }
  d[anz] = '\0';
}

int strcompare(const char *s, const char *d) {
  for (int i = 0; s[i] != '\0'; ++i) {
    if (s[i] != d[i]) return FALSE;
  }
  return TRUE;
}

int strlength(const char *s) {
  int length = 0;
  while (s[length] != '\0') ++length;
  return length;
}

namespace {

int nameorder(char c) {
  unsigned char byte = static_cast<unsigned char>(c);
  if (byte >= 'a' && byte <= 'z') return byte - 'a' + 'A';
  return byte == 0xFF ? -1 : byte;
}

}  // namespace

int einskleinerzwei(const char *e, const char *z) {
  int i = 0;
  while (nameorder(e[i]) == nameorder(z[i]) && e[i] != '\0' && z[i] != '\0') ++i;
  return nameorder(e[i]) < nameorder(z[i]) ? TRUE : FALSE;
}

namespace {

// Where the cursor goes when `length` bytes that are neither line feeds nor tabs are printed
// from `column`, `row`: as the console moves it, wrapping after column 80 and scrolling below
// row 25.
void advance(int &column, int &row, int length) {
  while (length > 0) {
    int room = console::Screen::kColumns - column + 1;
    if (length < room) {
      column += length;
      return;
    }
    length -= room;
    column = 1;
    if (row < console::Screen::kRows) ++row;
  }
}

}  // namespace

void putstring(const char *s, int minx, int maxx) {
  // Without line feeds and tabs in `s` the cursor's way is known here, and the words are handed
  // to the console a run at a time: all those up to the next move, which lie one after the other
  // in `s`. Otherwise each word goes at once and the cursor is asked where it stands.
  const bool known = std::strpbrk(s, "\t\n") == nullptr;
  int column = console::column();
  int row = console::row();
  const char *run = s;
  size_t runLength = 0;
  auto flush = [&] {
    if (runLength != 0) console::put(run, runLength);
    run += runLength;
    runLength = 0;
  };
  auto write = [&](int length) {
    runLength += length;
    if (known) {
      advance(column, row, length);
      return;
    }
    flush();
    column = console::column();
    row = console::row();
  };
  int i = 0;
  bool continued = false;  // the word is the rest of one too long for a SHORTSTRING
  for (;;) {
    // The word is the next j characters of `s`, from i on.
    int j = 0;
    if (s[i] != '\0') {
      // Its first character whatever it is, then up to the next blank or the end.
      const char *stop = strchrnul(s + i + 1, ' ');
      j = static_cast<int>(std::min<ptrdiff_t>(stop - (s + i), kMaxNameLength));
      i += j;
    }
    // A word longer than a SHORTSTRING is printed whole, piece after piece, and wraps with the
    // row.
    bool goesOn = s[i] != ' ' && s[i] != '\0';
    if (!continued && maxx - column < j) {
      flush();
      console::moveTo(minx, row + 1);
      column = console::column();
      row = console::row();
    }
    continued = goesOn;
    if (goesOn) {
      write(j);
      continue;
    }
    if (s[i] == '\0') {
      write(j);
      flush();
      console::put(" ", 1);
      break;
    }
    // The blank behind the word is the one printed after it.
    write(j + 1);
    ++i;
  }
  console::put("\n", 1);
}
