// SPDX-License-Identifier: MIT
// The authors' check on the bytes of a question file: its encoding, its Ctrl-Z, the characters
// that CP437 lacks, its control bytes and the characters that hide in names.
#pragma once

#include <cstddef>
#include <vector>

#include "src/authors/findings.h"

namespace authors {

// Reads the file's bytes through `fd`, never by its name again, a chunk at a time in the same
// little memory for a file of any size; `utf8` is how the program reads it, `shown` the lines
// whose text is shown and `named` line 1 and the class lines, each in order. False on a read
// error.
bool checkbytes(int fd, bool utf8, const std::vector<long> &shown, const std::vector<long> &named,
                Findings &findings);

}  // namespace authors
