// The front end for a person at a terminal, through ncursesw.
#pragma once

#include "console.h"

namespace console {

// Starts full-screen mode on the terminal of standard input and output. Returns null when the
// terminal cannot be used, so that the caller can fall back to plain mode.
Frontend *startTerminal();

}  // namespace console
