// SPDX-License-Identifier: MIT
// Copying, matching and ordering names, and word-wrapped printing.
#pragma once

#include <cstddef>

#include "console/console.h"
#include "src/records.h"

// Copies s[start..] into d up to, not including, the first `c` or terminator.
void strcopyp(const char *s, STRING d, int start, char c);
// Copies exactly `anz` bytes from s[start..], terminators included, and terminates d[anz].
void strcopyp(const char *s, STRING d, int start, int anz);
// TRUE when d begins with s: the match of a class name against a credited name.
int strcompare(const char *s, const char *d);
int strlength(const char *s);
// TRUE when e sorts before z: ASCII letters without case, every other byte by value, 0xFF first.
int einskleinerzwei(const char *e, const char *z);
// TRUE when e > z: the order of points.
inline int einskleinerzweii(int e, int z) {
  return e > z ? TRUE : FALSE;
}

// The console's cursor and output as a console::Screen offers them, so that the dialogue's
// layout code draws alike on the console and on a screen of its own, which no one is shown.
struct Tconsole {
  void moveTo(int column, int row) { console::moveTo(column, row); }
  int column() const { return console::column(); }
  int row() const { return console::row(); }
  void put(const char *text) { console::put(text); }
  void put(const char *text, size_t length) { console::put(text, length); }
};

// Prints s at the cursor of `screen` (the console, or a screen of its own) in words, starting a
// new row at column minx for a word that would pass column maxx; always ends with a line end.
template <class Tscreen>
void putstring(Tscreen &screen, const char *s, int minx, int maxx) {
  int i = 0;
  for (;;) {
    // The word: its first character whatever it is, then up to the next blank or the end; an
    // empty word only at the end of the text.
    const char *word = s + i;
    int j = 0;
    if (s[i] != '\0') {
      j = 1;
      while (s[i + j] != ' ' && s[i + j] != '\0') ++j;
    }
    // A word longer than a SHORTSTRING is printed whole, and only its first 79 characters
    // decide whether it moves; the rest wraps with the row.
    const int decides = j < kMaxNameLength ? j : kMaxNameLength;
    if (maxx - screen.column() < decides) screen.moveTo(minx, screen.row() + 1);
    if (s[i + j] == '\0') {
      // The last word, its blank and the line end.
      screen.put(word, static_cast<size_t>(j));
      screen.put(" \n");
      return;
    }
    // The word and the blank that ended it, which is the one printed after it.
    screen.put(word, static_cast<size_t>(j) + 1);
    i += j + 1;
  }
}

// The same on the console.
void putstring(const char *s, int minx, int maxx);
