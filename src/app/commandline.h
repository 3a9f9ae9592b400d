// SPDX-License-Identifier: MIT
// The command line: what a run is asked to do, read with getopt_long, and every answer that is
// not playing (the authors' check, the usage, the version, a misuse).
#pragma once

#include <string>
#include <vector>

// What the command line asks for.
struct CommandLine {
  enum Action { kPlay, kCheck, kHelp, kVersion, kMisuse } action = kPlay;
  const char *file;                 // the question file, typwahl.dat unless one is named
  bool lines = false;               // play line by line, whatever the terminal can do (also
                                    // by default, with TYPWAHL_LINES=1 in the environment)
  std::string misuse;               // the one-line message of a misuse, in UTF-8
  std::vector<const char *> files;  // the files to check, each once; "-" is standard input
  bool quiet = false;               // the check without its Hinweise
  bool json = false;                // the check's findings as one JSON document
  const char *inputname = nullptr;  // the check's name for standard input, as a hook gives it
};

CommandLine readcommandline(int argc, char **argv);

// Carries out what is not playing; returns the exit status.
int runcommand(const CommandLine &command);
