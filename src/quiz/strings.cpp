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

void putstring(const char *s, int minx, int maxx) {
  Tconsole shown;
  putstring(shown, s, minx, maxx);
}
