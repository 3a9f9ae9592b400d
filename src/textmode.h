// The question file in text mode: carriage returns dropped, Ctrl-Z ends the file, and a file in
// UTF-8 read as the console's CP437 bytes.
#pragma once

#include <cstdio>

#include "records.h"

// Opens `name` read-only as a stream with those rules; rewinding it starts over. Returns null
// when the file cannot be opened or read (a folder, no permission, a read error).
FILE *opentextmode(const char *name);

// Whether the bytes up to the first Ctrl-Z are valid UTF-8 with at least one character beyond
// ASCII; such a file is converted, any other is taken byte for byte.
bool isutf8text(const unsigned char *bytes, size_t length);

// Room for the longest line, its terminator and two zero bytes behind it: the field splitting
// may look one byte past a terminator, and on an empty line two.
constexpr int kLineBuffer = sizeof(LONGSTRING) + 2;

// The line reader of the program, for every reader of the question file: reads the next line
// of `dat` without its line end into `text` (kLineBuffer bytes), its first kMaxLineLength
// characters in CP437 followed by at least two zero bytes, and returns the length that the
// line has in the file, in characters, however long. At the end of the file an empty line comes
// back and the stream is in its end-of-file state; a last line without a line end comes with
// that state.
unsigned long long readtextline(FILE *dat, char *text);

// Whether `dat` (opened by opentextmode) is read as UTF-8.
bool readasutf8(FILE *dat);
