// SPDX-License-Identifier: MIT
// The string functions of the quiz (copies, the prefix match, the name order) and putstring,
// which prints a text word by word and wraps before a word that would pass the right limit.
#include "src/quiz/strings.h"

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
void advance(int &column, int &row, size_t length) {
  constexpr size_t kColumns = console::Screen::kColumns;
  size_t room = kColumns - static_cast<size_t>(column) + 1;
  if (length < room) {
    column += static_cast<int>(length);
    return;
  }
  // Past the row's end: one row down for it, then one for each full row more.
  length -= room;
  size_t rowsDown = 1 + length / kColumns;
  size_t rowsLeft = static_cast<size_t>(console::Screen::kRows - row);
  row += static_cast<int>(std::min(rowsDown, rowsLeft));
  column = 1 + static_cast<int>(length % kColumns);
}

// Whether the console alone knows where the cursor goes in s[0..length): it holds a tab or a
// line feed.
bool movesTheCursorItself(const char *s, size_t length) {
  return std::memchr(s, '\t', length) != nullptr || std::memchr(s, '\n', length) != nullptr;
}

// A text in which the cursor's way is known without asking the console, being printed: no tabs,
// no line feeds. The words are decided a row at a time, and they go to the console a run at a
// time, all those up to the next move, which lie one after the other in the text.
struct Tknownway {
  const char *s;
  size_t length;
  int minx, maxx;
  int column;
  int row;
  size_t runstart;  // where the bytes taken but not yet put begin
  size_t next;      // where the next word begins
};

// How far a word from `next` on may reach (to its blank or the terminator) and still pass the
// test of putword unmoved, reckoned from the cursor's column now, a column for each byte. The
// cursor stands no further right than that reckoning when it gets to a later word, as a wrap
// only takes it back to column 1: every word that ends by there fits as well.
ptrdiff_t lastfittingend(const Tknownway &way) {
  return static_cast<ptrdiff_t>(way.next) + way.maxx - way.column;
}

// Where the words from `next` on that end no later than `last` (before the terminator) end,
// their last blank included; `next` when not even the first does.
size_t fittingend(const Tknownway &way, ptrdiff_t last) {
  const char *first = way.s + way.next + 1;  // a word's first byte is its own even when blank
  ptrdiff_t count = last - static_cast<ptrdiff_t>(way.next);
  if (count <= 0) return way.next;
  const char *blank = static_cast<const char *>(memrchr(first, ' ', static_cast<size_t>(count)));
  if (blank == nullptr) return way.next;
  // In a run of blanks every other one begins a word of its own, from the run's first on: the
  // word ends at the blank before it.
  const char *runStart = blank;
  while (runStart > first && runStart[-1] == ' ') --runStart;
  if ((blank - runStart) % 2 != 0) --blank;
  return static_cast<size_t>(blank - way.s) + 1;
}

void flush(Tknownway &way) {
  if (way.next != way.runstart) console::put(way.s + way.runstart, way.next - way.runstart);
  way.runstart = way.next;
}

// The next `count` bytes join the run, and the cursor moves past them.
void take(Tknownway &way, size_t count) {
  advance(way.column, way.row, count);
  way.next += count;
}

void newrow(Tknownway &way) {
  flush(way);
  console::moveTo(way.minx, way.row + 1);
  way.column = console::column();
  way.row = console::row();
}

// The word at `next` by the rule for one word: moved to the next row when it does not fit, a
// long one printed whole with its first piece of a SHORTSTRING alone deciding. Returns whether
// it was the text's last.
bool putword(Tknownway &way) {
  const char *from = way.s + way.next;
  const void *blank = std::memchr(from + 1, ' ', way.length - way.next - 1);
  size_t end =
      blank != nullptr ? static_cast<size_t>(static_cast<const char *>(blank) - way.s) : way.length;
  size_t length = end - way.next;
  if (way.maxx - way.column < static_cast<int>(std::min<size_t>(length, kMaxNameLength))) {
    newrow(way);
  }
  if (end == way.length) {
    take(way, length);
    return true;
  }
  take(way, length + 1);  // the blank behind the word is the one printed after it
  return false;
}

// The empty word behind a text's last blank, or of an empty text: it moves when the cursor
// stands past maxx.
bool putlastword(Tknownway &way) {
  if (way.maxx - way.column < 0) newrow(way);
  return true;
}

void putknownway(const char *s, size_t length, int minx, int maxx) {
  Tknownway way = {s, length, minx, maxx, console::column(), console::row(), 0, 0};
  for (;;) {
    ptrdiff_t last = lastfittingend(way);
    if (last >= static_cast<ptrdiff_t>(way.length)) {
      // The rest fits where it stands, the empty word behind its last blank too.
      take(way, way.length - way.next);
      break;
    }
    take(way, fittingend(way, last) - way.next);
    if (way.next == way.length ? putlastword(way) : putword(way)) break;
  }
  flush(way);
}

// Prints a text with tabs or line feeds: each word goes at once, and the console is asked where
// the cursor stands.
void putAskingTheCursor(const char *s, int minx, int maxx) {
  int i = 0;
  bool continued = false;  // the word is the rest of one too long for a SHORTSTRING
  for (;;) {
    // The word is the next j characters of `s`, from i on.
    const char *word = s + i;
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
    if (!continued && maxx - console::column() < j) console::moveTo(minx, console::row() + 1);
    continued = goesOn;
    if (goesOn) {
      console::put(word, j);
      continue;
    }
    if (s[i] == '\0') {
      if (j != 0) console::put(word, j);
      break;
    }
    // The blank behind the word is the one printed after it.
    console::put(word, j + 1);
    ++i;
  }
}

}  // namespace

void putstring(const char *s, int minx, int maxx) {
  size_t length = std::strlen(s);
  if (movesTheCursorItself(s, length)) {
    putAskingTheCursor(s, minx, maxx);
  } else {
    putknownway(s, length, minx, maxx);
  }
  // The blank behind the last word, then the line end.
  console::put(" \n", 2);
}
