// SPDX-License-Identifier: MIT
// The built program, run as a user's script would run it: in a folder, through a pipe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/harness.h"

namespace {

struct Result {
  int status;
  std::string out;
  std::string errors;
  std::string firstRow() const { return out.substr(0, out.find('\n')); }
};

// Runs the program in a folder holding `questionFile` (none when null) with `keys` as input.
Result runProgram(const std::string *questionFile, const std::string &keys) {
  harness::ScratchFolder folder;
  if (questionFile) folder.write("typwahl.dat", *questionFile);
  folder.write("keys", keys);
  std::string command =
      "cd '" + folder.path() + "' && LC_ALL=C.UTF-8 '" TYPWAHL_BINARY "' <keys >out 2>errors";
  int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, harness::readFile(folder.path() + "/out"),
          harness::readFile(folder.path() + "/errors")};
}

Result runProgram(const std::string &questionFile, const std::string &keys = "") {
  return runProgram(&questionFile, keys);
}

TEST(Program, WithoutAQuestionFileShowsTheMessageAndEndsWithStatus1) {
  Result result = runProgram(nullptr, "");
  EXPECT_EQ(1, result.status);
  EXPECT_EQ("Fehler beim einlesen von typwahl.dat !:!", result.firstRow());
  // The folder and the reason follow on a line of their own (tests/streams_test.cpp).
  EXPECT_EQ(0u, result.errors.find("Fehler beim einlesen von typwahl.dat !:!\n"));
  // One frame, the message alone on the screen.
  EXPECT_EQ("Fehler beim einlesen von typwahl.dat !:!\n" + std::string(24, '\n') + "\f\n",
            result.out);
}

TEST(Program, WhatIsNoPlainFileIsRefusedLikeAMissingFile) {
  // A pipe would keep the program waiting for a writer, a device reading for ever.
  for (const char *make :
       {"mkdir typwahl.dat", "mkfifo typwahl.dat", "ln -s /dev/zero typwahl.dat"}) {
    harness::ScratchFolder folder;
    std::string command = "cd '" + folder.path() + "' && " + make +
                          " && timeout 10 '" TYPWAHL_BINARY "' </dev/null >out 2>errors";
    int raw = std::system(command.c_str());
    EXPECT_EQ(1, WIFEXITED(raw) ? WEXITSTATUS(raw) : -1) << make;
    EXPECT_EQ(0u, harness::readFile(folder.path() + "/errors")
                      .find("Fehler beim einlesen von typwahl.dat !:!\n"))
        << make;
  }
}

TEST(Program, ANormalEndHasStatus0AndEndOfInputEndsTheQuiz) {
  Result result = runProgram("A;B\n?Frage\n!Ja\nA\n!Nein\nB\n\n?Zweite\n!X\nA\n", "1");
  EXPECT_EQ(0, result.status);
  EXPECT_EQ("", result.errors);
  EXPECT_NE(std::string::npos, result.out.find(" Das Programm wurde beendet.\n"));
  EXPECT_NE(std::string::npos, result.out.find("Anzahl Fragen  =   1 /   2"));
}

// Runs the program in a folder holding `questionFile` with one of its standard streams a
// terminal: standard input (no key typed, the terminal hung up at the end) or standard output
// (the keys from a file); returns what it wrote, wherever it went.
Result runBesideATerminal(const std::string &questionFile, bool terminalIsInput) {
  harness::ScratchFolder folder;
  folder.write("typwahl.dat", questionFile);
  folder.write("keys", "0");
  int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
    ADD_FAILURE() << "no pseudo terminal";
    return {-1, "", ""};
  }
  const std::string side = ptsname(terminal);
  pid_t child = fork();
  if (child == 0) {
    int screen = open(side.c_str(), O_RDWR | O_NOCTTY);
    dup2(open(terminalIsInput ? "/dev/null" : "keys", O_RDONLY), STDIN_FILENO);
    dup2(open("out", O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
    dup2(open("errors", O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
    dup2(screen, terminalIsInput ? STDIN_FILENO : STDOUT_FILENO);
    close(terminal);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("TERM", "xterm", 1);
    execl(TYPWAHL_BINARY, "typwahl", static_cast<char *>(nullptr));
    _exit(127);
  }
  // Whatever reaches the terminal is read as it comes, so that no write of the program waits.
  std::string shown;
  if (terminalIsInput) {
    // The end of input ends the quiz: Ctrl-D at the start of a line.
    ssize_t written = write(terminal, "\x04", 1);
    EXPECT_EQ(1, written);
  }
  for (;;) {
    pollfd ready = {terminal, POLLIN, 0};
    if (poll(&ready, 1, 5000) <= 0) break;
    char buffer[4096];
    ssize_t got = read(terminal, buffer, sizeof buffer);
    if (got <= 0) break;  // the program, its last writer, is gone
    shown.append(buffer, got);
  }
  // A program that still waits, for a key that never comes, has failed.
  int raw = 0;
  if (waitpid(child, &raw, WNOHANG) == 0) {
    kill(child, SIGKILL);
    waitpid(child, &raw, 0);
  }
  close(terminal);
  Result result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, harness::readFile("out"),
                harness::readFile("errors")};
  if (!terminalIsInput) result.out = shown;
  return result;
}

TEST(Program, WithEitherStreamNoTerminalThePlainModeWritesFrames) {
  // The full-screen mode needs a person at a terminal on both sides; with one side a file or a
  // pipe the frames are written as text, one after a form feed each.
  for (bool terminalIsInput : {true, false}) {
    const char *what = terminalIsInput ? "keys from a terminal" : "the screen to a terminal";
    Result result = runBesideATerminal("A;B\n?Frage\n!Ja\nA\n", terminalIsInput);
    EXPECT_EQ(0, result.status) << what << ": " << result.errors;
    EXPECT_NE(std::string::npos, result.out.find("\f")) << what << ": " << result.out;
    EXPECT_NE(std::string::npos, result.out.find(" Das Programm wurde beendet.")) << what;
    EXPECT_EQ(std::string::npos, result.out.find('\x1b')) << what << ": an escape sequence";
  }
}

// Whether `bytes` hold one that an 8-bit terminal may take for a C1 control.
bool holdsC1Byte(const std::string &bytes) {
  for (unsigned char byte : bytes) {
    if (byte >= 0x80 && byte <= 0x9F) return true;
  }
  return false;
}

TEST(Program, InAnEightBitLocaleNoCharacterIsWrittenAsAControlByte) {
  // KOI8-R has ⌡ at 0x9B, which the Linux console takes for CSI: text from a question file or
  // a file name could clear the screen. Each mode writes '?' for it instead.
  harness::ScratchFolder folder;
  const std::string locale = "localedef -i ru_RU -f KOI8-R '" + folder.path() +
                             "/ru_RU.KOI8-R' >/dev/null 2>&1";  // a path, never the system's
  if (std::system(locale.c_str()) != 0) GTEST_SKIP() << "no KOI8-R locale can be made here";
  folder.write("typwahl.dat", "K;L⌡\n?Preis ⌡ hoch\n!Ja\nK\n!Nein\nM⌡\n");
  folder.write("keys", "10");
  const struct {
    const char *what;
    const char *command;
    const char *shown;  // a part of standard output and error, with the '?' in it
  } cases[] = {
      {"plain", "'" TYPWAHL_BINARY "' <keys", " Preis ? hoch"},
      {"line by line", "'" TYPWAHL_BINARY "' --lines <keys", "Preis ? hoch"},
      {"the check", "'" TYPWAHL_BINARY "' --check </dev/null", "'M?'"},
      {"a file name", "'" TYPWAHL_BINARY "' $(printf '\\233.dat') </dev/null",
       "Fehler beim einlesen von ?.dat !:!"},
      {"the full screen", "script -qefc \"'" TYPWAHL_BINARY "'\" /dev/null <keys", "Preis ? hoch"},
  };
  for (const auto &c : cases) {
    const std::string command =
        "cd '" + folder.path() + "' && env -u LC_ALL -u LC_CTYPE TERM=xterm LOCPATH='" +
        folder.path() + "' LANG=ru_RU.KOI8-R " + c.command + " >out 2>errors";
    std::system(command.c_str());
    const std::string written =
        harness::readFile(folder.path() + "/out") + harness::readFile(folder.path() + "/errors");
    EXPECT_FALSE(holdsC1Byte(written)) << c.what << ":\n" << written;
    EXPECT_NE(std::string::npos, written.find(c.shown)) << c.what << ":\n" << written;
  }
}

// A question block with `answers` answers, each credited to the class K.
std::string block(const std::string &question, int answers) {
  std::string text = "?" + question + "\n";
  for (int a = 1; a <= answers; ++a) text += "!Antwort " + std::to_string(a) + "\nK\n";
  return text + "\n";
}

std::string names(int count, int length) {
  std::string line;
  for (int i = 0; i < count; ++i) {
    std::string name = std::string(1, static_cast<char>('A' + i % 26)) + std::to_string(i);
    name.resize(length, 'x');
    line += (i ? ";" : "") + name;
  }
  return line;
}

std::string questions(int count) {
  std::string text;
  for (int n = 0; n < count; ++n) text += block("F" + std::to_string(n), 1);
  return text;
}

struct CheckCase {
  const char *what;
  std::string file;
  int faultLine;  // 0: the file loads
  const char *reason;
};

TEST(Program, RefusesAFileBeyondTheLimitsNamingTheLine) {
  const std::string answer254 = std::string(254, 'a');
  const CheckCase cases[] = {
      {"a line of 510 characters", "K\n" + block(std::string(509, 'q'), 1), 0, ""},
      {"a line of 511 characters", "K\n" + block(std::string(510, 'q'), 1), 2,
       "Zeile länger als 510 Zeichen"},
      {"a long comment line", "K\n" + std::string(600, 'c') + "\n" + block("F", 1), 2,
       "Zeile länger als 510 Zeichen"},
      // 48 names of 19 characters would not fit a line of 510.
      {"48 classes", names(48, 9) + "\n" + block("F", 1), 0, ""},
      {"49 classes", names(49, 3) + "\n" + block("F", 1), 1, "mehr als 48 Klassen"},
      {"500 questions", "K\n" + questions(500), 0, ""},
      {"501 questions", "K\n" + questions(501), 2 + 500 * 4, "mehr als 500 Fragen"},
      {"7 answers", "K\n" + block("F", 7), 0, ""},
      {"8 answers", "K\n" + block("F", 8), 2 + 1 + 7 * 2, "mehr als 7 Antworten"},
      {"an answer of 254 characters", "K\n?F\n!" + answer254 + "\nK\n", 0, ""},
      {"an answer of 255 characters", "K\n?F\n!" + answer254 + "b\nK\n", 3,
       "Antwort länger als 254 Zeichen"},
      {"29 names under an answer", "K\n?F\n!a\n" + names(29, 16) + "\n", 0, ""},
      {"a name of 79 characters", "K\n?F\n!a\n" + names(6, 79) + "\n", 0, ""},
      {"30 names under an answer", "K\n?F\n!a\n" + names(30, 2) + "\n", 4,
       "mehr als 29 Namen in einer Klassenzeile"},
      {"a name of 80 characters", "K\n?F\n!a\nK;" + std::string(80, 'n') + "\n", 4,
       "Name in der Klassenzeile länger als 79 Zeichen"},
      {"a question without answers", "K\n?F\n\n" + block("G", 1), 3,
       "Antwort erwartet (eine Zeile mit '!' am Anfang)"},
      {"a question at the very end", "K\n" + block("G", 1) + "?F\n", 6, "Frage ohne Antworten"},
      {"a comment where an answer belongs", "K\n?F\n!a\nK\nKommentar\n\n", 5,
       "Antwort oder Leerzeile erwartet"},
      {"a block not ended before the next", "K\n?F\n!a\nK\n?G\n!b\nK\n", 5,
       "Antwort oder Leerzeile erwartet"},
      {"a question as a class line, checked as a question", "K\n?F\n!a\n?K\n\n", 5,
       "Antwort erwartet (eine Zeile mit '!' am Anfang)"},
      {"a question as a class line that has answers", "K\n?F\n!a\n?K\n!b\nK\n\n", 0, ""},
      {"a question as the class line at the top", "?K\n!a\nK\n\n" + block("F", 1), 0, ""},
      {"long class names, comments, empty class lines, no last line end",
       names(3, 30) + "\nKommentar\n\n" + block("F", 2) + "Noch einer\n?G\n!x\n\n!y\nK", 0, ""},
      {"the line is counted after CR LF and UTF-8",
       "Kä\r\n?Fä\r\n!a\r\nK\r\n\r\nx\r\n?" + std::string(509, 'q') + "ä\r\n", 7,
       "Zeile länger als 510 Zeichen"},
      {"a zero byte in a too long answer on the last line",
       "K\n?F\n!ab" + std::string(1, '\0') + std::string(300, 'c'), 3,
       "Antwort länger als 254 Zeichen"},
      {"an empty file", "", 0, ""},
      // A last line without a line end is checked like any other line.
      {"a last line of 510 characters without a line end",
       "K\n" + block("F", 1) + std::string(510, 'c'), 0, ""},
      {"a last line of 511 characters without a line end",
       "K\n" + block("F", 1) + std::string(511, 'c'), 6, "Zeile länger als 510 Zeichen"},
      {"a comment where an answer belongs, on the last line", "K\n?F\n!a\nK\nKommentar", 5,
       "Antwort oder Leerzeile erwartet"},
      {"an answer on the last line without a class line", "K\n?F\n!a\nK\n!b", 0, ""},
      // A stand-in for what CP437 lacks is never a mark of the file format.
      {"a dash at the start of a comment", "K\n– Kommentar\n" + block("F", 1), 0, ""},
      {"a euro sign at the start of a class line", "K\n?F\n!a\n€uro;Süd\n\n", 0, ""},
  };
  for (const CheckCase &c : cases) {
    Result result = runProgram(c.file);
    if (c.faultLine == 0) {
      EXPECT_EQ(0, result.status) << c.what << ": " << result.firstRow();
      EXPECT_EQ("", result.errors) << c.what;
      continue;
    }
    std::string message =
        "Fehler in typwahl.dat, Zeile " + std::to_string(c.faultLine) + ": " + c.reason;
    EXPECT_EQ(1, result.status) << c.what;
    EXPECT_EQ(message, result.firstRow()) << c.what;
    EXPECT_EQ(message + "\n", result.errors) << c.what;
  }
}

}  // namespace
