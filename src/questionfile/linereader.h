// SPDX-License-Identifier: MIT
// The program's one line reader: the question file read in text mode, straight from its
// descriptor. Carriage returns are dropped, a Ctrl-Z ends the text, a last line without a line
// end reads as if it had one (an empty text is one empty line), and a file read as UTF-8 gives
// one CP437 byte a character, its byte-order mark dropped at the start. Every reading of the
// file goes through it: the start-up pass, the rounds and the authors' check.
#pragma once

#include <sys/types.h>

#include <climits>
#include <cstddef>
#include <cstdint>

#include "src/questionfile/fileidentity.h"
#include "src/records.h"
#include "text/utf8.h"

// The blocks of the text, each from a question line to the next one (the first from the top,
// the last to the end of the text), and the digest of each, against which a round's read is
// held; and the class line's own, so that reading it reads nothing else.
struct Tblocks {
  int count = 0;
  off_t start[kMaxQuestions + 2];
  uint64_t digest[kMaxQuestions + 1];
  off_t classlineend = 0;
  uint64_t classline = 0;
};

// A reader of one stretch of the file, from a line start on; the handle of the question file
// holds two (the start-up's and the rounds'), the authors' check one of its own.
struct Tlinereader {
  // Set by the owner before the first read.
  int fd = -1;
  bool decode = false;           // UTF-8 read as CP437 bytes; else the bytes as they stand
  off_t size = 0;                // the file's size, past which no hole is looked for
  void (*notice)() = nullptr;    // called before each read, so a long pass sees signals
  unsigned char *raw = nullptr;  // the buffer, `room` bytes
  size_t room = 0;
  Tdigest *digest = nullptr;  // where set, the bytes below `digestend` go in here...
  off_t digestend = 0;
  Tblocks *blocks = nullptr;  // ...or, for the start-up, into the blocks' digests

  // The state of the reading.
  off_t bufferstart = 0;  // the file offset of raw[0]
  size_t pos = 0;
  size_t end = 0;
  off_t linestart = 0;         // where the line being read (or the next) begins
  bool textended = false;      // a Ctrl-Z or the file's end was met
  bool finished = false;       // the last line has been given
  bool anything = false;       // a character has been given
  bool byteordermark = false;  // the text begins with one (seen in either mode)
  utf8::Decoder decoder;       // the character being decoded
  // Where the bytes are not decoded: whether those read so far are UTF-8.
  utf8::Decoder sniffer;
  bool valid = true;
  bool beyondascii = false;
  // A read that failed, and its errno.
  bool failed = false;
  int error = 0;
  // Where the bytes of the digest have been taken up to.
  off_t digested = 0;
  bool lineopened = false;  // the line being read has given a character
};

// The length of the hole of a sparse file that begins at `at`: zero bytes that stand on no
// disk and need no reading (no line end, carriage return or Ctrl-Z among them). 0 where data
// stands there, at or past `size` (the file's), or where the system tells no holes.
off_t holeat(int fd, off_t at, off_t size);

// Makes `reader` read from `at`, the start of a line, as if afresh.
void startreading(Tlinereader &reader, off_t at);

// The next line into `text` (`keep` + 3 bytes): its first `keep` characters followed by three
// zero bytes; returns the line's length in characters however long, and -1 with an empty `text`
// after the last line or on a failed read (`failed` tells). A line of more than `most`
// characters is left there, part read, and a length above `most` given.
long long readline(Tlinereader &reader, char *text, size_t keep, long long most = LLONG_MAX);

// Passes over the empty lines that come next, up to `most`; returns how many.
long skipemptylines(Tlinereader &reader, long most);

// The file offset of the next byte the reader takes.
off_t readposition(const Tlinereader &reader);

// Puts the bytes of the digest up to `upto` (not past `digestend`) into it.
void feeddigest(Tlinereader &reader, off_t upto);

// The start-up's blocks after the last line: the last one closed at the end of the text.
void closeblocks(Tlinereader &reader);
