// SPDX-License-Identifier: MIT
// The authors' check reads the question file a block at a time, not a line at a time: the
// lines come out exactly as the program's line reader gives them, and runs of empty lines and
// the holes of a sparse file are passed over without a look at each byte.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>

#include "src/textmode.h"

class Tblocklines {
 public:
  // `dat` opened by opentextmode, `fd` a descriptor of the same open file. A file read as
  // UTF-8 comes through the stream's conversion; any other is its own text, read from `fd`
  // with the same rules (carriage returns dropped, Ctrl-Z ends it, a line end after a last line
  // without one), which lets a hole be counted without being read.
  Tblocklines(FILE *dat, int fd, bool utf8);

  // As readtextline: the next line into `text` (kLineBuffer bytes), its first kMaxLineLength
  // characters followed by zero bytes, and its length in characters; -1 after the last line.
  long long next(char *text);
  // Passes over the empty lines that come next, up to `most`; returns how many.
  long skipempty(long most);
  // Whether a read failed.
  bool failed() const { return error_; }

 private:
  bool fill();

  FILE *dat_;
  int fd_;
  bool raw_;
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
