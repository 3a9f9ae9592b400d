// SPDX-License-Identifier: MIT
// The command line: options read with getopt_long; the authors' check, the usage and the
// version written here.
#include "src/app/commandline.h"

#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "src/authors/check.h"
#include "src/quiz/typwahl.h"
#include "text/output.h"
#include "text/safetext.h"

#ifndef TYPWAHL_VERSION
#define TYPWAHL_VERSION "unbekannt"
#endif

namespace {

const char kUsage[] =
    "Aufruf: typwahl [-l] [DATEI]\n"
    "        typwahl --check [-q] [--format=json] [DATEI|-]...\n"
    "\n"
    "Ein Typ-Quiz für ein Textterminal von 80 × 25 Zeichen. Ohne DATEI wird\n"
    "typwahl.dat im aktuellen Ordner gelesen. Für Screenreader und Braillezeilen\n"
    "gibt es den Zeilenmodus: -l, oder dauerhaft TYPWAHL_LINES=1 in der Umgebung.\n"
    "\n"
    "  -l, --lines              spielt zeilenweise, ohne Bildschirmaufbau: jede Frage\n"
    "                           und jede Antwort in einer eigenen Zeile, für\n"
    "                           Screenreader und Braillezeilen; w wiederholt die\n"
    "                           Frage, s nennt den Stand, h die Tasten\n"
    "  -c, --check              prüft die Fragendatei, ohne das Quiz zu starten, und\n"
    "                           meldet Fehler, Warnungen und Hinweise mit\n"
    "                           Zeilennummer; Rückgabewert 0 ohne Fehler und\n"
    "                           Warnungen, 1 bei Fehlern oder einer unlesbaren\n"
    "                           Datei, 3 bei Warnungen ohne Fehler\n"
    "  -q, --quiet              lässt bei der Prüfung die Hinweise weg\n"
    "      --format=json        gibt die Befunde der Prüfung als JSON-Dokument aus\n"
    "      --stdin-filename=NAME  nennt bei der Prüfung die Standardeingabe NAME\n"
    "  -h, --help               zeigt diese Hilfe\n"
    "  -V, --version            zeigt Programmnamen und Version\n"
    "\n"
    "Bei falschem Aufruf ist der Rückgabewert 2.\n";

// Writes a UTF-8 text in the locale's character set, as the screen's glyphs are written.
void writetext(FILE *out, const std::string &utf8) {
  if (std::fputs(console::GlyphWriter().encode(utf8).c_str(), out) == EOF) {
    console::outputFailed(stderr, errno);
  }
}

// The option that getopt_long refused, for the message about it: a long one as it was given,
// a short one by its letter. Inside a cluster of short options (`-xq`) getopt has not yet
// moved on from the argument before it, which `movedon` tells.
std::string refusedoption(char **argv, bool movedon) {
  const char *given = argv[optind - 1];
  if (movedon && std::strncmp(given, "--", 2) == 0) return console::safeName(given);
  return console::safeName(std::string("-") + char(optopt));
}

// Whether the environment makes the line mode the default: TYPWAHL_LINES=1, for a player who
// needs it every time. Any other value, the empty one and 0 among them, leaves it as it is.
bool linesbydefault() {
  const char *setting = std::getenv("TYPWAHL_LINES");
  return setting != nullptr && std::strcmp(setting, "1") == 0;
}

// A misuse of the command line; the first one found is the one told.
void misuse(CommandLine &command, const std::string &message) {
  if (command.action == CommandLine::kMisuse) return;
  command.action = CommandLine::kMisuse;
  command.misuse = message;
}

}  // namespace

CommandLine readcommandline(int argc, char **argv) {
  static const option kOptions[] = {
      {"check", no_argument, nullptr, 'c'},
      {"lines", no_argument, nullptr, 'l'},
      {"quiet", no_argument, nullptr, 'q'},
      {"format", required_argument, nullptr, 'f'},
      {"stdin-filename", required_argument, nullptr, 's'},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
      {nullptr, 0, nullptr, 0},
  };
  CommandLine command;
  command.file = kQuestionFile;
  command.lines = linesbydefault();
  opterr = 0;  // the messages are German, and written here
  for (;;) {
    const int before = optind;
    const int option = getopt_long(argc, argv, "clhqV", kOptions, nullptr);
    if (option == -1) break;
    switch (option) {
      case 'c':
        if (command.action == CommandLine::kPlay) command.action = CommandLine::kCheck;
        break;
      case 'l':
        command.lines = true;
        break;
      case 'q':
        command.quiet = true;
        break;
      case 'f':
        if (std::strcmp(optarg, "json") == 0 || std::strcmp(optarg, "text") == 0) {
          command.json = std::strcmp(optarg, "json") == 0;
        } else {
          misuse(command,
                 "unbekanntes Format '" + console::safeName(optarg) + "' (json oder text)");
        }
        break;
      case 's':
        command.inputname = optarg;
        break;
      case 'h':
        if (command.action != CommandLine::kMisuse) command.action = CommandLine::kHelp;
        break;
      case 'V':
        if (command.action == CommandLine::kPlay || command.action == CommandLine::kCheck) {
          command.action = CommandLine::kVersion;
        }
        break;
      default: {
        const std::string given = refusedoption(argv, optind != before);
        if (optopt == 'f' || optopt == 's') {
          // A known option without its value.
          misuse(command, optopt == 'f'
                              ? "die Option '--format' braucht einen Wert (json oder text)"
                              : "die Option '--stdin-filename' braucht einen Wert (einen "
                                "Dateinamen)");
        } else if (given.find('=') != std::string::npos && given.compare(0, 2, "--") == 0) {
          misuse(command,
                 "die Option '" + given.substr(0, given.find('=')) + "' erwartet keinen Wert");
        } else {
          misuse(command, "unbekannte Option '" + given + "'");
        }
      }
    }
  }
  if (optind < argc) command.file = argv[optind];
  if (command.action == CommandLine::kCheck) {
    for (int i = optind; i < argc; ++i) command.files.push_back(argv[i]);
    if (command.files.empty()) command.files.push_back(command.file);
  } else if ((command.quiet || command.json || command.inputname != nullptr) &&
             command.action == CommandLine::kPlay) {
    misuse(command, std::string("die Option '") +
                        (command.quiet  ? "--quiet"
                         : command.json ? "--format"
                                        : "--stdin-filename") +
                        "' gilt nur mit '--check'");
  }
  if (optind + 1 < argc && command.action != CommandLine::kCheck) {
    misuse(command,
           "nur eine DATEI erlaubt, '" + console::safeName(argv[optind + 1]) + "' ist zu viel");
  }
  return command;
}

int runcommand(const CommandLine &command) {
  switch (command.action) {
    case CommandLine::kCheck:
      return checkquizzes(command.files, {command.quiet, command.json, command.inputname}, stdout);
    case CommandLine::kHelp:
      writetext(stdout, kUsage);
      return 0;
    case CommandLine::kVersion:
      writetext(stdout, "typwahl " TYPWAHL_VERSION "\n");
      return 0;
    default: {
      // Written or not, a misuse ends with its own status: where standard error is closed or
      // full, that status is all a script learns, and it must not read as a failed write.
      const std::string message = "typwahl: " + command.misuse + "\n" + kUsage;
      std::fputs(console::GlyphWriter().encode(message).c_str(), stderr);
      return 2;
    }
  }
}
