// SPDX-License-Identifier: MIT
// Copying, matching and ordering names, and word-wrapped printing.
#pragma once

#include <cstddef>

#include "console/console.h"
#include "console/screen.h"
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

// Prints s at the cursor in words, starting a new row at column minx for a word that would
// pass column maxx; always ends with a line end.
void putstring(const char *s, int minx, int maxx);
// The same on `screen`, and on the console as code for either kind of screen calls it.
void putstring(console::Screen &screen, const char *s, int minx, int maxx);
inline void putstring(Tconsole &, const char *s, int minx, int maxx) {
  putstring(s, minx, maxx);
}
