// SPDX-License-Identifier: MIT
// The front end for a person at a terminal, through ncursesw.
#pragma once

#include <string>

#include "console/console.h"

namespace console {

// Starts full-screen mode on the terminal of standard input and output. Returns null when the
// terminal cannot be used, with `whyNot` saying so for the person at it (CP437, German), so
// that the caller can fall back to plain mode.
Frontend *startTerminal(std::string &whyNot);

}  // namespace console
