// SPDX-License-Identifier: MIT
// The one pass over the question file that the start-up makes: it reads every line once, in
// the file's bytes, and feeds it to the start-up check in both encodings at once (their lines
// are the same, only lengths in characters differ, so the choice can wait for the end), tells
// whether the file is UTF-8, records where each question line begins and digests the blocks.
#pragma once

#include <sys/types.h>

#include "src/questionfile/linereader.h"
#include "src/questionfile/linerules.h"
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

// The pass over the text of `reader`, set to the file's bytes (not decoded) at its start; the
// reader is left where the pass stopped. False on a read error.
bool startpass(Tlinereader &reader, Tstartup &record, Tblocks &blocks);

// Reads on to the end of the text for its encoding alone, where the pass stopped early at a
// fault that both encodings share; false on a read error.
bool findencoding(Tlinereader &reader, Tstartup &record);
