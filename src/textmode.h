// SPDX-License-Identifier: MIT
// The question file in text mode: carriage returns dropped, Ctrl-Z ends the file, a file in
// UTF-8 read as the console's CP437 bytes, and a last line without a line end read as if it had
// one. Opening the file reads it once, checks it and records where its questions stand; the
// rounds then read only their question's block.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdio>

#include "src/check.h"
#include "src/records.h"

// The size of every read from the question file.
constexpr size_t kTextChunk = 1 << 16;

// Opens `name` read-only as a stream with those rules and makes the start-up pass over it;
// rewinding the stream starts over. Returns null when the file cannot be opened or read (a
// folder, no permission, a read error, not a plain file, a change during the pass).
FILE *opentextmode(const char *name);
// The same for a descriptor open for reading, which the stream takes over (closed with it, or
// at once when null is returned).
FILE *opentextmodefd(int fd);

// Whether the bytes up to the first Ctrl-Z are valid UTF-8 with at least one character beyond
// ASCII; such a file is converted, any other is taken byte for byte.
bool isutf8text(const unsigned char *bytes, size_t length);

// The CP437 byte that a character of a UTF-8 file becomes: its own, or for one the code page
// lacks a look-alike in ASCII ('-' for a dash, '"' for a typographic quote) or else '¿'; never
// one of the marks of the file format.
unsigned char cp437ofcharacter(char32_t character);

// What the start-up pass learnt of the file, in the encoding it is read in.
struct Tscanned {
  bool utf8;
  bool refused;  // the start-up check's first fault:
  long faultline;
  Tfault fault;
  int questions;                  // lines that begin with '?', at most kMaxQuestions counted
  off_t question[kMaxQuestions];  // where the line of each of those begins in the file
};

// The start-up pass's record of `dat`, or null for a stream that opentextmode did not open.
const Tscanned *scanned(FILE *dat);

// Whether `dat` (opened by opentextmode) is read as UTF-8.
bool readasutf8(FILE *dat);

// Room for the longest line, its terminator and two zero bytes behind it: the field splitting
// may look one byte past a terminator, and on an empty line two.
constexpr int kLineBuffer = sizeof(LONGSTRING) + 2;

// The line reader of the program, for every reader of the question file: reads the next line
// of a stream of this file without its line end into `text` (kLineBuffer bytes), its first
// kMaxLineLength characters in CP437 followed by at least two zero bytes, and returns the
// length that the line has in the file, in characters, however long. After the last line it
// returns -1 with an empty `text`, and the stream is at its end. An empty file is one empty line.
long long readtextline(FILE *dat, char *text);

// Whether the file of `dat` is still the one the start-up pass read (device, inode, size and
// modification time, and every block a round has read the same bytes as then), and whether
// every read since went well.
enum Tfilestate { kFileUnchanged, kFileChanged, kFileUnreadable };
Tfilestate filestate(FILE *dat);

// A second stream over the file of `dat` that begins at the line starting at `offset` (one of
// the recorded positions), for one round's reading; one at a time, ended with closelineat.
// Null when the file is no longer the one the start-up pass read. The stream is made once and
// then used again, so that a round asks for no memory.
FILE *openlineat(FILE *dat, off_t offset);

// Ends the round's reading: the bytes of the block that it began at, read by the round and
// then to the block's end, are compared with those of the start-up pass. Returns the file's
// state after it.
Tfilestate closelineat(FILE *dat);

// How the file's status and bytes are read, a seam as the clock is: tests put stand-ins here.
extern int (*statfile)(int fd, struct stat *status);
extern ssize_t (*readfile)(int fd, void *into, size_t room, off_t offset);
