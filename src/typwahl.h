// SPDX-License-Identifier: MIT
// The quiz run from start to end, and the question file's opening and closing.
#pragma once

#include <cstdio>

#include "src/records.h"

// Opens the question file; when it cannot, shows why and ends the program.
FILE *openfile(const char *name, const char *mode);
void closefile(FILE *dat);

// The question file a bare run plays, in the current folder.
constexpr char kQuestionFile[] = "typwahl.dat";

// The question file of this run, as the user named it; every message about the file names it.
extern const char *dateiname;

// One whole run on the question file `name`: load, play rounds until the end flag, show the
// closing message.
void typwahl(const char *name = kQuestionFile);

// Ends the program after a failure shown at the top left of a cleared screen.
[[noreturn]] void endprogram(const char *message, int status);

// Memory has run out: the terminal given back, "typwahl: zu wenig Speicher" on standard error,
// status 1; with no memory asked for on the way, and never an abort. The new-handler of the
// process, and called where a library reports ENOMEM.
[[noreturn]] void outofmemory();

// The message for a question file `name` that cannot be opened or read, "Fehler beim einlesen
// von DATEI !:!", into `message` of `size` bytes.
void readfailure(const char *name, char *message, size_t size);

// How the process ends; a test that plays in-process puts its own here.
extern void (*exitprogram)(int status);

// Puts every run global back as at the start of a process.
void resetrun();
