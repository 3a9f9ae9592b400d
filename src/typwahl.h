// The quiz run from start to end, and the question file's opening and closing.
#pragma once

#include <cstdio>

#include "records.h"

// Opens the question file; when it cannot, shows why and ends the program.
FILE *openfile(const char *name, const char *mode);
void closefile(FILE *dat);

// One whole run: load, play rounds until the end flag, show the closing message.
void typwahl();

// Ends the program after a failure shown at the top left of a cleared screen.
[[noreturn]] void endprogram(const char *message, int status);

// How the process ends; a test that plays in-process puts its own here.
extern void (*exitprogram)(int status);

// Puts every run global back as at the start of a process.
void resetrun();
