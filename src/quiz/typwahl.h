// SPDX-License-Identifier: MIT
// The quiz run from start to end, and the question file's opening and closing.
#pragma once

#include "src/questionfile/questionfile.h"
#include "src/records.h"

// Opens the question file in text mode; when it cannot, ends the run with the reason
// (src/quiz/failure.h). The file is only ever read: `mode` is "rt", and a mode that would write is
// refused.
Tquestionfile *openfile(const char *name, const char *mode);
void closefile(Tquestionfile *dat);

// The question file a bare run plays, in the current folder.
constexpr char kQuestionFile[] = "typwahl.dat";

// The question file of this run, as the user named it; every message about the file names it.
extern const char *dateiname;

// One whole run on the question file `name`: load, play rounds until the end flag, show the
// closing message.
void typwahl(const char *name = kQuestionFile);

// Puts every run global back as at the start of a process.
void resetrun();
