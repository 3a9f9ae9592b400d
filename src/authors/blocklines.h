// SPDX-License-Identifier: MIT
// The question file's lines fed to the start-up check: the whole text line by line, and the
// authors' check's block reader, which gives the same lines as the line reader but passes over
// runs of empty lines and the holes of a sparse file without a look at each byte.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>

#include "src/questionfile/linerules.h"
#include "src/questionfile/questionfile.h"

class Tblocklines {
 public:
  // `fd` a descriptor of the question file, `utf8` whether the text mode reads it as UTF-8
  // (readasutf8). Reading the descriptor itself lets a hole be counted unread.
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

  Ttextsource source_;
  off_t size_ = 0;
  bool error_ = false;
  size_t pos_ = 0;
  size_t length_ = 0;
  unsigned char raw_[kTextChunk];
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
