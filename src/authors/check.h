// SPDX-License-Identifier: MIT
// The authors' check behind `typwahl --check`: question files checked without playing, each
// finding in the form compilers use or as one JSON document, with an exit status for hooks.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// The exit statuses of the check. A usage error is 2, as for every form of the command.
constexpr int kCheckClean = 0;     // no Fehler and no Warnung
constexpr int kCheckFaults = 1;    // a Fehler, or a file that cannot be read
constexpr int kCheckWarnings = 3;  // Warnungen only

struct Tcheckoptions {
  bool quiet = false;  // no Hinweise
  bool json = false;   // one JSON document instead of lines
  // The name under which standard input is reported, as a hook names the staged file it
  // pipes in; null for "-".
  const char *inputname = nullptr;
};

// The name under which standard input is checked.
constexpr char kStandardInput[] = "-";

// Checks each of `names` in turn ("-" is standard input) and writes the findings on `out`:
// in text, one a line ("DATEI:ZEILE:SPALTE: Warnung: ... [id]") in the locale's character set
// and a summary line for each file; in JSON, one document in UTF-8. Every byte of a file or a
// file name is shown with its controls escaped. Returns the worst file's status.
int checkquizzes(const std::vector<const char *> &names, const Tcheckoptions &options, FILE *out);
