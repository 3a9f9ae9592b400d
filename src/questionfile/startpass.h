// SPDX-License-Identifier: MIT
// The one pass over the question file that the start-up makes: in large reads it finds the end
// of the text (Ctrl-Z), tells whether the file is UTF-8, feeds every line to the start-up check
// in both encodings at once (their lines are the same, only lengths in characters differ, so
// the choice can wait for the end), and records where each question line begins.
#pragma once

#include <sys/types.h>

#include <cstdint>

#include "src/questionfile/linefault.h"
#include "src/records.h"

// What the start-up pass learnt of the file, in the encoding it is read in.
struct Tstartup {
  bool encodingknown;  // not where the pass stopped early: findencoding settles it
  bool utf8;
  bool refused;  // the start-up check's first fault:
  long faultline;
  Tfault fault;
  int questions;                  // lines that begin with '?', at most kMaxQuestions counted
  off_t question[kMaxQuestions];  // where the line of each of those begins in the file
};

// The blocks of the text, each from a recorded line to the next one (the first from the top,
// the last to the end of the text), and the digest of each, against which a round's read is
// held.
struct Tblocks {
  int count = 0;
  off_t start[kMaxQuestions + 2];
  uint64_t digest[kMaxQuestions + 1];
};

// The pass over the file `fd`, read kTextChunk bytes at a time into `chunk`; false when the
// file cannot be read.
bool startpass(int fd, unsigned char *chunk, Tstartup &record, Tblocks &blocks);

// Reads the text of `size` bytes once for its encoding alone, where the pass stopped early at a
// fault that both encodings share; false on a read error.
bool findencoding(int fd, off_t size, unsigned char *chunk, Tstartup &record);
