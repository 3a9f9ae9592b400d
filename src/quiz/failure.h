// SPDX-License-Identifier: MIT
// How a run fails: a small record of what failed, made into words here and nowhere else, and
// the one place where the process ends after a failure.
#pragma once

#include <string>

#include "src/questionfile/linefault.h"

// What ended a run before its closing message.
enum class Tfailed {
  kNotOpened,    // the question file could not be opened
  kRefused,      // the start-up check refused it
  kUnreadable,   // a round could not read its question
  kChanged,      // the file is no longer the one the start-up pass read
  kOutOfMemory,  // an allocation failed
};

struct Trunfailure {
  Tfailed what;
  const char *name = nullptr;  // the question file as the user named it
  int error = 0;               // kNotOpened: the errno the open left, or 0
  long line = 0;               // kRefused: the line of the first fault, and the fault
  Tfault fault = kLineTooLong;
};

// The message of `failure` in CP437: on one screen row, the name cut in its middle where it
// is too long; `whole` keeps the name uncut, for standard error.
std::string failuremessage(const Trunfailure &failure, bool whole = false);

// Ends the run with `failure`: its message at the top left of a cleared screen and beyond the
// screen (standard error), then the process with status 1. Out of memory asks for no memory on
// its way: the terminal given back, "typwahl: zu wenig Speicher" on standard error, and never
// an abort.
[[noreturn]] void endrun(const Trunfailure &failure);

// endrun for an allocation that failed: the new-handler of the process, and called where a
// library reports ENOMEM.
[[noreturn]] void outofmemory();

// How the process ends after a failure; a test that plays in-process puts its own here.
extern void (*exitprogram)(int status);
