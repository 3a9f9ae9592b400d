// SPDX-License-Identifier: MIT
// How a run fails: the reader's result (what failed, its errno, the line and the fault of a
// refusal) made into words here and nowhere else, and the one place where the process ends
// after a failure.
#pragma once

#include <string>

#include "src/questionfile/questionfile.h"

// The message of `failure` with the file `name` in CP437: on one screen row, the name cut in
// its middle where it is too long; `whole` keeps the name uncut, for standard error.
std::string failuremessage(const char *name, const Treadresult &failure, bool whole = false);

// Ends the run with `failure`: its message at the top left of a cleared screen and beyond the
// screen (standard error), then the process with status 1. Where the file could not be
// opened (`opening`, and it did not change while it was read), standard error also gets the
// folder and the reason.
[[noreturn]] void endrun(const char *name, const Treadresult &failure, bool opening = false);

// Ends the run for an allocation that failed, asking for no memory on its way: the terminal
// given back, "typwahl: zu wenig Speicher" on standard error, and never an abort. The
// new-handler of the process, and called where a library reports ENOMEM.
[[noreturn]] void outofmemory();

// How the process ends after a failure; a test that plays in-process puts its own here.
extern void (*exitprogram)(int status);
