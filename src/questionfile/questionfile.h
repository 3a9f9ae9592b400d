// SPDX-License-Identifier: MIT
// The question file for the quiz: opening it reads it once and checks it, and records where
// its questions stand; a round then reads only its question's block, through the line reader
// in text mode, and its bytes are held against those the start-up read. Every failure is one
// result, kept in the handle.
#pragma once

#include <sys/types.h>

#include "src/questionfile/fileidentity.h"
#include "src/questionfile/linereader.h"
#include "src/questionfile/linerules.h"
#include "src/questionfile/startpass.h"
#include "src/records.h"

// Why a name that opens is not a question file, in UTF-8, for the messages beyond the screen.
constexpr char kIsAFolder[] = "ist ein Ordner, keine Datei";
constexpr char kNotAPlainFile[] = "keine regul\xC3\xA4re Datei";

// A round reads up to kRoundRawChunk bytes at a time: a block of the largest legal size,
// 5,881 characters and a carriage return a line, is one read, in UTF-8 also at four bytes a
// character.
constexpr size_t kRoundRawChunk = 3 * (1 << 13);

// Room for the longest line and the three zero bytes behind it: the field splitting may look
// one byte past a terminator, and on an empty line two.
constexpr int kLineBuffer = sizeof(LONGSTRING) + 2;

// What went wrong, if anything: at the opening (the name, the kind of file, its reading, the
// start-up check's refusal), or in a later read (a failed read, a file that changed).
enum Treadfailure {
  kNoFailure,
  kMissing,     // no such file
  kFolder,      // a folder, not a file
  kNotPlain,    // a pipe, a device or the like
  kUnreadable,  // it could not be opened or read; `error` says why
  kChanged,     // its bytes or identity changed since the start-up read it
  kRefused,     // the start-up check refused a line: `line` and `fault`
};

struct Treadresult {
  Treadfailure what = kNoFailure;
  int error = 0;  // the errno of a failed call, 0 where none failed
  long line = 0;
  Tfault fault = kLineTooLong;
};

// The question file open for reading. It owns its descriptor, the start-up pass's record and
// the reader of the rounds.
struct Tquestionfile;

// Opens `name` read-only and makes the start-up pass over it; `notice` (may be null) is called
// before every read, so that a long read notices signals. Null only where there is no memory
// for the handle, the one failure that no handle can keep; otherwise the handle tells.
Tquestionfile *openquestionfile(const char *name, void (*notice)() = nullptr);
// The same for a descriptor open for reading, which the handle takes over (closed with it).
Tquestionfile *openquestionfilefd(int fd, void (*notice)() = nullptr);
void closequestionfile(Tquestionfile *file);

// The result of the opening, or the first failure of a read since.
const Treadresult &readresult(const Tquestionfile *file);
// Whether the opening failed (a refusal is no failure to open: the file was read).
bool openfailed(const Tquestionfile *file);

// Whether the file is read as UTF-8; settles the encoding where the start-up stopped early.
bool readasutf8(Tquestionfile *file);
int questioncount(const Tquestionfile *file);

// Line 1 into `text` (kLineBuffer bytes), as readline reads it, holding its bytes against the
// start-up's; false, with an empty `text`, where it cannot be read as checked (the result
// tells).
bool readclassline(Tquestionfile *file, char *text);

// A round: opens the block of question `n` (0 <= n < questioncount), one at a time, decoded or,
// `asfiled`, its bytes as they stand, for the texts as the file has them; false where an
// earlier read failed or the question is none (the result tells).
bool openquestion(Tquestionfile *file, int n, bool asfiled = false);
// The block's next line into `text` (`keep` + 3 bytes), as readline gives it: its length in
// characters, -1 after the last line of the text (and after a failed read).
long long nextline(Tquestionfile *file, char *text, size_t keep = kMaxLineLength);
// Whether the round's last nextline met the end of the text.
bool atendoffile(const Tquestionfile *file);
// Ends the round: the bytes of the block it began at, read by the round and then to the
// block's end, are compared with those of the start-up pass, and the file's identity with the
// one it had then. False where the block could not be read as checked (the result tells).
bool closequestion(Tquestionfile *file);

// Whether the file is still the one the start-up pass read and every read since went well:
// kNoFailure, kChanged or kUnreadable.
Treadfailure filestate(Tquestionfile *file);
