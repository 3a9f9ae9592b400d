// SPDX-License-Identifier: MIT
// The string functions of the quiz (copies, the prefix match, the name order) and putstring,
// which prints a text word by word and wraps before a word that would pass the right limit.
#include "src/quiz/strings.h"

void strcopyp(const char *s, STRING d, int start, char c) {
  int i = start;
  while (s[i] != c && s[i] != '\0') {
    d[i - start] = s[i];
    ++i;
  }
  d[i - start] = '\0';
}

void strcopyp(const char *s, STRING d, int start, int anz) {
  for (int i = 0; i < anz; ++i) d[i] = s[start + i];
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

template <class Tscreen>
void putwords(Tscreen &screen, const char *s, int minx, int maxx) {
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

}  // namespace

void putstring(const char *s, int minx, int maxx) {
  Tconsole shown;
  putwords(shown, s, minx, maxx);
}

void putstring(console::Screen &screen, const char *s, int minx, int maxx) {
  putwords(screen, s, minx, maxx);
}
