// SPDX-License-Identifier: MIT
// The quiz run from start to end, and the question file's opening and closing.
#pragma once

#include <cstdio>
#include <string>

#include "src/questionfile/questionfile.h"
#include "src/records.h"

// Opens the question file in text mode; when it cannot, shows why and ends the program. The
// file is only ever read: `mode` is "rt", and a mode that would write is refused.
Tquestionfile *openfile(const char *name, const char *mode);
void closefile(Tquestionfile *dat);

// The verdict of the start-up pass on `dat`: FALSE at the first fault, with the message for
// the author in `message` ("Fehler in DATEI, Zeile N: ...").
constexpr int kMessageSize = 160;
int checkfile(Tquestionfile *dat, char message[kMessageSize]);

// The question file a bare run plays, in the current folder.
constexpr char kQuestionFile[] = "typwahl.dat";

// The question file of this run, as the user named it; every message about the file names it.
extern const char *dateiname;

// One whole run on the question file `name`: load, play rounds until the end flag, show the
// closing message.
void typwahl(const char *name = kQuestionFile);

// Ends the program after a failure shown at the top left of a cleared screen; `whole`, where
// given, is the message as the front end reports it beyond the screen (standard error), with
// a name that the screen's `message` had to cut. Both in CP437.
[[noreturn]] void endprogram(const char *message, int status, const char *whole = nullptr);

// The question file's name `name` for a message: in the safe form (no control of it reaches
// the terminal), in CP437 as the file's text is shown, at most `width` characters, cut in its
// middle where it is longer.
std::string screenname(const char *name, size_t width);

// Ends the program with the message `before` NAME `after`: on the screen with the name cut to
// keep the whole message on its row, beyond the screen with the whole name.
[[noreturn]] void endnamed(const char *before, const char *name, const char *after, int status);

constexpr char kReadFailureBefore[] = "Fehler beim einlesen von ";
constexpr char kReadFailureAfter[] = " !:!";

// Memory has run out: the terminal given back, "typwahl: zu wenig Speicher" on standard error,
// status 1; with no memory asked for on the way, and never an abort. The new-handler of the
// process, and called where a library reports ENOMEM.
[[noreturn]] void outofmemory();

// How the process ends; a test that plays in-process puts its own here.
extern void (*exitprogram)(int status);

// Puts every run global back as at the start of a process.
void resetrun();
