// SPDX-License-Identifier: MIT
// The report of the authors' check on one file, and its two forms: lines of text in the
// locale's character set, and a JSON object in UTF-8.
#pragma once

#include <cstdio>
#include <string>

#include "src/authors/findings.h"

namespace authors {

// What the check of one file found.
struct Report {
  std::string name;  // as given, raw
  Findings findings;
  long questions = 0;
  long classes = 0;
  int status = 0;  // the exit status of check.h
};

// The findings one a line and the summary line, each line led by the file's name. A failed
// write ends the process.
void writetext(FILE *out, const Report &report);
// The report as one JSON object.
std::string jsonreport(const Report &report);

}  // namespace authors
