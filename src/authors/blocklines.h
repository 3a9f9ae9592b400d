// SPDX-License-Identifier: MIT
// The authors' check reads the question file's lines through the program's line reader, with
// a buffer of its own and the runs of empty lines passed over where no block is open.
#pragma once

#include "src/questionfile/linereader.h"
#include "src/questionfile/questionfile.h"

class Tblocklines {
 public:
  // `fd` a descriptor of the question file, read from its start; `utf8` whether the text mode
  // reads it as UTF-8 (readasutf8).
  Tblocklines(int fd, bool utf8);

  // As the line reader: the next line into `text` (kLineBuffer bytes), its first
  // kMaxLineLength characters followed by zero bytes, and its length in characters; -1 after
  // the last line.
  long long next(char *text);
  // Passes over the empty lines that come next, up to `most`; returns how many.
  long skipempty(long most);
  // Whether a read failed.
  bool failed() const { return reader_.failed; }

 private:
  Tlinereader reader_;
  unsigned char raw_[kTextChunk];
};
