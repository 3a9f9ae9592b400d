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

#include "src/questionfile/fileidentity.h"
#include "src/questionfile/startpass.h"
#include "src/questionfile/textscan.h"
#include "src/records.h"

// Why a name that opens is not a question file, in UTF-8, for the messages beyond the screen.
constexpr char kIsAFolder[] = "ist ein Ordner, keine Datei";
constexpr char kNotAPlainFile[] = "keine regul\xC3\xA4re Datei";

// The CP437 byte that a character of a UTF-8 file becomes: its own, or for one the code page
// lacks a look-alike in ASCII ('-' for a dash, '"' for a typographic quote) or else '¿'; never
// one of the marks of the file format.
unsigned char cp437ofcharacter(char32_t character);

// A round's stream reads up to kRoundChunk bytes at a time, and a UTF-8 file's bytes up to
// kRoundRawChunk before they are converted: a block of the largest legal size, 5,881 characters
// and a carriage return a line, is one read, in UTF-8 also at four bytes a character.
constexpr size_t kRoundChunk = 1 << 13;
constexpr size_t kRoundRawChunk = 3 * kRoundChunk;

// The question file's text as the program reads it, from a descriptor: up to the first Ctrl-Z,
// carriage returns dropped, UTF-8 one CP437 byte a character, a line end after a last line
// without one. Every reader of the text reads through one.
struct Ttextsource {
  int fd = -1;
  bool utf8 = false;
  off_t offset = 0;            // the file position of the next read
  bool atctrlz = false;        // the text has ended at a Ctrl-Z
  bool firstcharacter = true;  // a byte-order mark may stand here
  bool ended = false;          // the text is over, its last line end delivered
  char lastdelivered = 0;      // the last byte handed out, to tell whether a line end is due
  bool readerror = false;
  unsigned char *raw = nullptr;  // rawsize bytes, for the UTF-8 text before it is converted
  size_t rawsize = 0;
  size_t rawpos = 0;
  size_t rawlength = 0;
  Tutf8decoder decoder;  // the UTF-8 sequence being decoded
  // Where set, the bytes read below `digestend` go into `digest` as they come from the file,
  // and no read goes past `digestend` once it has begun below it.
  Tdigest *digest = nullptr;
  off_t digestend = 0;

  // Starts over at `at`, the start of a line.
  void restart(off_t at);
  // Reads up to `room` bytes of the file into `into`, up to the Ctrl-Z; 0 at the end.
  size_t readraw(unsigned char *into, size_t room);
  bool fill();
  // Passes over a hole of a sparse file that comes next, unread (zero bytes: no line end,
  // carriage return or Ctrl-Z); returns its length, 0 where none comes or bytes are pending.
  off_t skiphole(off_t size);
};

// Up to `room` bytes of the text of `source` into `out`; 0 after its end, -1 on a read error.
ssize_t readtext(Ttextsource &source, char *out, size_t room);

// Room for the longest line, its terminator and two zero bytes behind it: the field splitting
// may look one byte past a terminator, and on an empty line two.
constexpr int kLineBuffer = sizeof(LONGSTRING) + 2;

// The program's line reader: the next line of a stream of this file into `text` (kLineBuffer
// bytes), its first kMaxLineLength characters followed by at least two zero bytes; returns the
// line's length in characters however long, and -1 with an empty `text` after the last line.
long long readtextline(FILE *dat, char *text);

// Whether the file is still the one the start-up pass read (device, inode, size and
// modification time, and every block a round has read the same bytes as then), and whether
// every read since went well.
enum Tfilestate { kFileUnchanged, kFileChanged, kFileUnreadable };

// The question file open for reading. It owns its descriptor, the start-up pass's record and
// its streams; opening it reads it once and checks it, and a round then reads only its block.
struct Tquestionfile;

// Opens `name` read-only and makes the start-up pass over it. Null, with errno set, when the
// file cannot be opened or read (a folder, no permission, a read error, not a plain file, a
// change during the pass).
Tquestionfile *openquestionfile(const char *name);
// The same for a descriptor open for reading, which the file takes over (closed with it, or at
// once when null is returned).
Tquestionfile *openquestionfilefd(int fd);
void closequestionfile(Tquestionfile *file);

// What the start-up pass found; the encoding is settled by `readasutf8`.
const Tstartup &startup(const Tquestionfile *file);
bool readasutf8(Tquestionfile *file);
int questioncount(const Tquestionfile *file);

// Line 1, read as readtextline reads it into `text` (kLineBuffer bytes).
Tfilestate readclassline(Tquestionfile *file, char *text);

// A stream that begins at the line of question `n` (0 ≤ n < questioncount), for one round's
// reading, ended by closequestion; one at a time. Null when an earlier read found the file
// changed or unreadable; whether it still is the file the start-up pass read, closequestion
// tells, after the read. The stream is made once and used again, so that a round asks for no
// memory.
FILE *openquestion(Tquestionfile *file, int n);
// The same from the line that begins at `offset`, for the tests of the streams.
FILE *openlineat(Tquestionfile *file, off_t offset);
// Ends the round's reading: the bytes of the block it began at, read by the round and then to
// the block's end, are compared with those of the start-up pass, and the file's identity with
// the one it had then. Returns the file's state.
Tfilestate closequestion(Tquestionfile *file);

// The file's state now.
Tfilestate filestate(Tquestionfile *file);
// The state of the first line or block that could not be read as checked, or kFileUnchanged:
// what the run ends with once a read has failed.
Tfilestate readingfailure(const Tquestionfile *file);

// The whole text as one stream, from line 1 to the end; rewinding it starts over.
FILE *wholetext(Tquestionfile *file);
