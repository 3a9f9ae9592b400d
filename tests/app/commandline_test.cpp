// SPDX-License-Identifier: MIT
// The command line of the built program: which file it plays or checks, the help and version
// texts, and what a misuse gets, each with its exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/harness.h"

namespace {

// A quiz without findings, one that the check warns about, and one the program refuses.
const char kClean[] = "Ja;Nein\n?Frage\n!Ja\nJa\n!Nein\nNein\n";
const char kWarned[] = "Ja;Nein\n?Frage\n!Ja\nJa\n!Nein\nnein\n";
const char kFaulty[] = "Ja;Nein\n?Frage\nJa\n";

struct Outcome {
  int status;
  std::string out;
  std::string errors;
};

// Runs the program with `arguments` in a folder holding typwahl.dat, quiz.dat and
// kaputt.dat, with no terminal and the end of input at once.
Outcome run(const std::string &arguments, const std::string &output = ">out",
            const std::string &errors = "2>errors", const std::string &environment = "") {
  harness::ScratchFolder folder;
  folder.write("typwahl.dat", kClean);
  folder.write("quiz.dat", std::string(kWarned) + "\n?Zweite Frage aus quiz.dat\n!X\nNein\n");
  folder.write("kaputt.dat", kFaulty);
  std::string command = "cd '" + folder.path() + "' && env -u TERM LC_ALL=C.UTF-8 " + environment +
                        " '" TYPWAHL_BINARY "' " + arguments +
                        (arguments.find('<') == std::string::npos ? " </dev/null " : " ") + output +
                        " " + errors;
  int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, harness::readFile(folder.path() + "/out"),
          harness::readFile(folder.path() + "/errors")};
}

bool contains(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

std::string lastLine(const std::string &text) {
  size_t end = text.size() && text.back() == '\n' ? text.size() - 1 : text.size();
  size_t start = text.rfind('\n', end - 1);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - start - 1);
}

const std::string kUsageStart =
    "Aufruf: typwahl [-l] [DATEI]\n        typwahl --check [-q] [--format=json] [DATEI|-]...\n";

struct Case {
  const char *arguments;
  int status;
  const char *inOut;     // a part of standard output; "" for an empty one
  const char *inErrors;  // a part of standard error; "" for an empty one
};

TEST(CommandLine, EachFormHasItsOutputAndStatus) {
  const Case cases[] = {
      // Playing: the file by name, its faults named after it.
      {"", 0, " Das Programm wurde beendet.", ""},
      {"quiz.dat", 0, "Anzahl Fragen  =   0 /   2", ""},
      {"-- quiz.dat", 0, "Anzahl Fragen  =   0 /   2", ""},
      {"fehlt.dat", 1, "Fehler beim einlesen von fehlt.dat !:!",
       "Fehler beim einlesen von fehlt.dat !:!\n"},
      {"kaputt.dat", 1, "Fehler in kaputt.dat, Zeile 3: Antwort erwartet",
       "Fehler in kaputt.dat, Zeile 3: Antwort erwartet"},
      // Line by line: the same run with the lines on standard output, a failure on standard
      // error alone; the check does not play.
      {"--lines", 0,
       "(0 beendet): 0\nWirklich beenden? 0 beendet, jede andere Taste spielt weiter. 0\n"
       "Das Programm wurde beendet.\nErgebnis nach 0 von 1 Fragen:\nNein 0 %\nJa 0 %\n",
       ""},
      {"-l quiz.dat", 0, "Frage 1 von 2\n", ""},
      {"quiz.dat --lines", 0, "Ergebnis nach 0 von 2 Fragen:\n", ""},
      {"--lines fehlt.dat", 1, "", "Fehler beim einlesen von fehlt.dat !:!\n"},
      {"-l kaputt.dat", 1, "", "Fehler in kaputt.dat, Zeile 3: Antwort erwartet"},
      {"--lines --check", 0, "typwahl.dat: 0 Fehler, 0 Warnungen, 0 Hinweise, 1 Frage, 2 Klassen\n",
       ""},
      // Checking: the file of a bare run, or the one named, before or after the option.
      {"--check", 0, "typwahl.dat: 0 Fehler, 0 Warnungen, 0 Hinweise, 1 Frage, 2 Klassen\n", ""},
      {"-c quiz.dat", 3, "quiz.dat: 0 Fehler, 2 Warnungen, 0 Hinweise, 2 Fragen, 2 Klassen\n", ""},
      {"quiz.dat --check", 3, "quiz.dat:6:1: Warnung: der Name 'nein' passt zu keiner Klasse", ""},
      {"--check kaputt.dat", 1, "kaputt.dat:3: Fehler: Antwort erwartet", ""},
      {"--check fehlt.dat", 1, "fehlt.dat: Fehler: Datei nicht gefunden [datei-fehlt]\n", ""},
      // Several files, each with its summary; the worst one gives the status.
      {"--check typwahl.dat quiz.dat", 3,
       "typwahl.dat: 0 Fehler, 0 Warnungen, 0 Hinweise, 1 Frage, 2 Klassen\nquiz.dat:", ""},
      {"--check quiz.dat kaputt.dat typwahl.dat", 1, "kaputt.dat: 1 Fehler", ""},
      {"-q --check quiz.dat", 3, "quiz.dat: 0 Fehler, 2 Warnungen", ""},
      // Standard input, under the name '-'.
      {"--check - <quiz.dat", 3, "-:6:1: Warnung: der Name 'nein'", ""},
      {"--check - <kaputt.dat", 1, "-:3: Fehler: Antwort erwartet", ""},
      {"--check - typwahl.dat <typwahl.dat", 0, "-: 0 Fehler, 0 Warnungen", ""},
      // A hook names what it pipes in, a file as staged.
      {"--check --stdin-filename=quiz/a.dat - <quiz.dat", 3,
       "quiz/a.dat:6:1: Warnung: der Name 'nein'", ""},
      {"--stdin-filename=a.dat quiz.dat", 2, "",
       "typwahl: die Option '--stdin-filename' gilt nur mit '--check'"},
      // A usage error is 2 with --check too.
      {"--check --bla quiz.dat", 2, "", "typwahl: unbekannte Option '--bla'\n"},
      // A refused option inside a cluster is named as typed; a known one without its value
      // is not unknown.
      {"--lines -xq", 2, "", "typwahl: unbekannte Option '-x'\n"},
      {"--check --format", 2, "",
       "typwahl: die Option '--format' braucht einen Wert (json oder text)\n"},
      {"--check --format=xml quiz.dat", 2, "", "typwahl: unbekanntes Format 'xml'"},
      {"-q quiz.dat", 2, "", "typwahl: die Option '--quiet' gilt nur mit '--check'"},
      // Help and version on standard output.
      {"--help", 0, "Aufruf: typwahl [-l] [DATEI]\n", ""},
      {"-h", 0, "  -c, --check ", ""},
      {"--help", 0, "  -l, --lines ", ""},
      {"--version", 0, "typwahl " TYPWAHL_VERSION "\n", ""},
      {"-V", 0, "typwahl " TYPWAHL_VERSION "\n", ""},
      // Of two actions asked for, a misuse goes before the help, the help before the
      // version, the version before the check, whatever their order.
      {"--check --version", 0, "typwahl " TYPWAHL_VERSION "\n", ""},
      {"--version -c", 0, "typwahl " TYPWAHL_VERSION "\n", ""},
      {"--version --help", 0, "Aufruf: typwahl [-l] [DATEI]\n", ""},
      {"-h -V", 0, "Aufruf: typwahl [-l] [DATEI]\n", ""},
      {"--check --help", 0, "Aufruf: typwahl [-l] [DATEI]\n", ""},
      {"--bla --help", 2, "", "typwahl: unbekannte Option '--bla'\nAufruf: typwahl [-l] [DATEI]\n"},
      {"--help --bla", 2, "", "typwahl: unbekannte Option '--bla'\nAufruf: typwahl [-l] [DATEI]\n"},
      {"--version -x", 2, "", "typwahl: unbekannte Option '-x'\nAufruf: typwahl [-l] [DATEI]\n"},
      // Misuse: one line, then the usage, on standard error.
      {"--bla", 2, "", "typwahl: unbekannte Option '--bla'\nAufruf: typwahl [-l] [DATEI]\n"},
      {"-x quiz.dat", 2, "", "typwahl: unbekannte Option '-x'\nAufruf: typwahl [-l] [DATEI]\n"},
      // Inside a cluster the refused letter, not the argument before the cluster.
      {"--lines -xq", 2, "", "typwahl: unbekannte Option '-x'\n"},
      {"--version=2", 2, "", "typwahl: die Option '--version' erwartet keinen Wert\nAufruf:"},
      {"--lines=ja", 2, "", "typwahl: die Option '--lines' erwartet keinen Wert\nAufruf:"},
      {"quiz.dat typwahl.dat", 2, "",
       "typwahl: nur eine DATEI erlaubt, 'typwahl.dat' ist zu viel\nAufruf: typwahl [-l] "
       "[DATEI]\n"},
  };
  for (const Case &c : cases) {
    Outcome result = run(c.arguments);
    EXPECT_EQ(c.status, result.status) << c.arguments;
    if (*c.inOut == '\0') {
      EXPECT_EQ("", result.out) << c.arguments;
    } else {
      EXPECT_TRUE(contains(result.out, c.inOut)) << c.arguments << "\n" << result.out;
    }
    if (*c.inErrors == '\0') {
      EXPECT_EQ("", result.errors) << c.arguments;
    } else {
      EXPECT_TRUE(contains(result.errors, c.inErrors)) << c.arguments << "\n" << result.errors;
    }
  }
}

TEST(CommandLine, TheCheckEndsWithItsSummaryAndPlaysNothing) {
  Outcome result = run("--check quiz.dat");
  EXPECT_EQ("quiz.dat: 0 Fehler, 2 Warnungen, 0 Hinweise, 2 Fragen, 2 Klassen",
            lastLine(result.out));
  EXPECT_FALSE(contains(result.out, "\f")) << "a screen was written";
  EXPECT_FALSE(contains(result.out, "Antwort (0=Ende)"));
}

TEST(CommandLine, OutputThatCannotBeWrittenIsAFailure) {
  // A script must not take a check or a help text that went nowhere for a clean result.
  for (const char *arguments : {"--check", "--check quiz.dat", "--help", "--version"}) {
    for (const char *output : {">/dev/full", ">&-"}) {
      Outcome result = run(arguments, output);
      EXPECT_EQ(1, result.status) << arguments << " " << output;
      EXPECT_TRUE(contains(result.errors, "typwahl: Fehler beim Schreiben der Ausgabe: "))
          << arguments << " " << output << "\n"
          << result.errors;
    }
  }
}

TEST(CommandLine, AMisuseWhoseMessageCannotBeWrittenStillEndsWithStatus2) {
  // The status is then all a script learns, and it must not read as a failed write.
  for (const char *errors : {"2>/dev/full", "2>&-"}) {
    Outcome result = run("--bla", ">out", errors);
    EXPECT_EQ(2, result.status) << errors;
    EXPECT_EQ("", result.out) << errors;
  }
}

TEST(CommandLine, TypwahlLinesIs1MakesTheLineModeTheDefault) {
  const char kLineEnd[] = "spielt weiter. 0\nDas Programm wurde beendet.\n";
  const struct {
    const char *environment;
    const char *arguments;
    bool lines;  // played line by line, or else in plain mode
  } cases[] = {
      {"TYPWAHL_LINES=1", "", true},
      {"TYPWAHL_LINES=1", "--lines quiz.dat", true},
      {"TYPWAHL_LINES=0", "", false},
      {"TYPWAHL_LINES=", "", false},
      {"TYPWAHL_LINES=ja", "", false},
      // Not set at all: the tests' harness takes it out of their environment.
      {"", "", false},
  };
  for (const auto &c : cases) {
    const std::string what = std::string(c.environment) + " " + c.arguments;
    Outcome result = run(c.arguments, ">out", "2>errors", c.environment);
    EXPECT_EQ(0, result.status) << what;
    EXPECT_EQ(c.lines, contains(result.out, kLineEnd)) << what << "\n" << result.out;
    EXPECT_EQ(!c.lines, contains(result.out, "\f")) << what;
  }
  // The check plays nothing, whatever the default.
  Outcome check = run("--check", ">out", "2>errors", "TYPWAHL_LINES=1");
  EXPECT_EQ("typwahl.dat: 0 Fehler, 0 Warnungen, 0 Hinweise, 1 Frage, 2 Klassen",
            lastLine(check.out));
  EXPECT_FALSE(contains(check.out, "Antwort (0=Ende)"));
}

TEST(CommandLine, TheHelpNamesTheLineModeAndItsVariableInItsFirstLines) {
  // For a player with a screen reader, who will not read on through the options.
  Outcome help = run("--help");
  const std::string first = help.out.substr(0, help.out.find("\n\n  -"));
  EXPECT_TRUE(contains(first, "Zeilenmodus")) << first;
  EXPECT_TRUE(contains(first, "-l")) << first;
  EXPECT_TRUE(contains(first, "TYPWAHL_LINES=1")) << first;
}

TEST(CommandLine, TheUsageIsTheSameForHelpAndForAMisuse) {
  Outcome help = run("--help");
  Outcome misuse = run("--bla");
  EXPECT_EQ(0u, help.out.find(kUsageStart));
  EXPECT_EQ("typwahl: unbekannte Option '--bla'\n" + help.out, misuse.errors);
}

}  // namespace

namespace {

// The JSON form read back by a real parser: each file with its findings and counts, and the
// worst status. A file name with controls stays escaped inside the strings.
TEST(CommandLine, TheJsonFormIsOneDocumentThatAParserReads) {
  harness::ScratchFolder folder;
  folder.write("quiz.dat", std::string(kWarned));
  folder.write("e\x1b]0;X\a.dat", std::string(kClean));
  const std::string script = folder.path() + "/read.py";
  folder.write("read.py",
               "import json, sys\n"
               "d = json.load(sys.stdin)\n"
               "for f in d['files']:\n"
               "    c = f['counts']\n"
               "    print(f['file'], c['errors'], c['warnings'], f['status'])\n"
               "    for x in f['findings']:\n"
               "        print(x['file'], x['line'], x.get('column'), x['severity'], x['id'])\n"
               "print(d['status'])\n");
  std::string command = "cd '" + folder.path() +
                        "' && LC_ALL=C '" TYPWAHL_BINARY
                        "' --check --format=json -q quiz.dat e*.dat >out; echo $? >status; "
                        "python3 read.py <out >parsed";
  ASSERT_EQ(0, std::system(command.c_str()));
  EXPECT_EQ("3\n", harness::readFile(folder.path() + "/status"));
  EXPECT_EQ(
      "quiz.dat 0 2 3\n"
      "quiz.dat 1 4 warning klasse-ohne-punkte\n"
      "quiz.dat 6 1 warning name-ohne-klasse\n"
      "e\\x1B]0;X\\x07.dat 0 0 0\n"
      "3\n",
      harness::readFile(folder.path() + "/parsed"));
  EXPECT_EQ(std::string::npos, harness::readFile(folder.path() + "/out").find('\x1b'));
}

// Every line of the text form begins with the escaped name: no byte of a name acts on the
// terminal, and no line end in a name starts a line that looks like a finding.
TEST(CommandLine, AFileNameIsPrintedWithItsControlsEscaped) {
  harness::ScratchFolder folder;
  folder.write("a\n1: Fehler: x\xc2\x9b\xe2\x80\xae.dat", std::string(kWarned));
  std::string command =
      "cd '" + folder.path() + "' && LC_ALL=C.UTF-8 '" TYPWAHL_BINARY "' --check a* >out";
  std::system(command.c_str());
  const std::string out = harness::readFile(folder.path() + "/out");
  EXPECT_EQ(std::string::npos, out.find("\xc2\x9b"));
  EXPECT_EQ(std::string::npos, out.find("\xe2\x80\xae"));
  EXPECT_EQ(0u, out.find("a\\x0A1: Fehler: x\\u009B\\u202E.dat:1:4: Warnung:")) << out;
}

}  // namespace
