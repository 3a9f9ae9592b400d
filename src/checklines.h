// SPDX-License-Identifier: MIT
// The authors' check reads the question file a block at a time, not a line at a time: the
// lines come out exactly as the program's line reader gives them, and runs of empty lines and
// the holes of a sparse file are passed over without a look at each byte.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>

#include "console/utf8.h"
#include "src/check.h"
#include "src/textmode.h"

class Tblocklines {
 public:
  // `fd` a descriptor of the question file, `utf8` whether the text mode reads it as UTF-8
  // (readasutf8). The text mode's rules: carriage returns dropped, Ctrl-Z ends the text, a
  // byte-order mark dropped and UTF-8 converted to CP437 in a UTF-8 file, a line end after a
  // last line without one. Reading the descriptor itself lets a hole be counted unread.
  Tblocklines(int fd, bool utf8);

  // As readtextline: the next line into `text` (kLineBuffer bytes), its first kMaxLineLength
  // characters followed by zero bytes, and its length in characters; -1 after the last line.
  long long next(char *text);
  // Passes over the empty lines that come next, up to `most`; returns how many.
  long skipempty(long most);
  // Whether a read failed.
  bool failed() const { return error_; }

 private:
  bool fill();
  size_t decode(size_t length);

  static constexpr unsigned char kStandIn = 0xA8;  // '¿', for a broken sequence
  int fd_;
  bool utf8_;
  utf8::Decoder sequence_;  // a UTF-8 sequence cut by the end of a chunk
  int carried_ = 0;
  off_t offset_ = 0;  // of the next read, in the raw file
  off_t size_ = 0;
  bool atend_ = false;   // no more input to read
  bool closed_ = false;  // the raw text's last line end delivered
  char last_ = 0;        // the last byte delivered, raw
  bool error_ = false;
  size_t pos_ = 0;
  size_t length_ = 0;
  char buffer_[kTextChunk];
};

// Feeds every line of the whole text of `dat`, from the top, to `check`; false on a read error.
bool checklines(Tquestionfile *dat, Tfilecheck &check);

// Every line of `dat` that the start-up check refuses, in line order, each question line's
// block followed on its own (the program itself stops at the first). `report` gets the line
// (from 1) and the reason in CP437, e.g. "Antwort oder Leerzeile erwartet". False on a read
// error.
bool listfaults(Tquestionfile *dat, void (*report)(void *context, long line, const char *reason),
                void *context);
