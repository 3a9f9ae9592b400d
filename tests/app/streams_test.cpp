// SPDX-License-Identifier: MIT
// The built program with its standard streams as callers leave them: closed, full, a pipe whose
// reader has gone; the reason on standard error when the question file cannot be opened; and
// each failure with --lines as without.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/harness.h"

namespace {

enum class Input { kKeys, kClosed };
enum class Output { kFile, kFull, kClosed, kReaderGone };

struct Setup {
  Input input = Input::kKeys;
  Output output = Output::kFile;
  bool ignoreSigpipe = false;  // as a caller may leave it
  bool lines = false;          // played with --lines
  std::string file;            // the question file named on the command line, if any
  // Run as a user without privileges, for whom a file's permissions hold: under root, the
  // program copied into the current folder is run as nobody.
  bool unprivileged = false;
};

// The user and group ids of nobody, on Debian and most systems.
constexpr uid_t kNobody = 65534;

struct Ending {
  int wait = 0;  // the raw wait status
  std::string out;
  std::string errors;
  bool exitedWith(int status) const { return WIFEXITED(wait) && WEXITSTATUS(wait) == status; }
};

// Runs the program in the current folder, its keys from the file "keys", its screen to the
// file "out" (or as `setup` says), its standard error to the file "errors".
Ending launch(const Setup &setup) {
  int pipeEnds[2] = {-1, -1};
  if (setup.output == Output::kReaderGone) {
    EXPECT_EQ(0, pipe(pipeEnds));
    close(pipeEnds[0]);
  }
  pid_t child = fork();
  if (child == 0) {
    signal(SIGPIPE, setup.ignoreSigpipe ? SIG_IGN : SIG_DFL);
    // Every file is opened before a descriptor is closed, so that none takes a closed one.
    int keys = open("keys", O_RDONLY);
    int out = open("out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int full = open("/dev/full", O_WRONLY);
    dup2(open("errors", O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
    dup2(keys, STDIN_FILENO);
    dup2(setup.output == Output::kFull         ? full
         : setup.output == Output::kReaderGone ? pipeEnds[1]
                                               : out,
         STDOUT_FILENO);
    if (setup.input == Input::kClosed) close(STDIN_FILENO);
    if (setup.output == Output::kClosed) close(STDOUT_FILENO);
    setenv("LC_ALL", "C.UTF-8", 1);
    std::string program = TYPWAHL_BINARY;
    if (setup.unprivileged && geteuid() == 0) {
      // The build folder may lie where nobody cannot reach it.
      program = "./typwahl";
      if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(126);
    }
    // The program's name, --lines where asked for, the question file where one is named.
    const char *arguments[4] = {"typwahl", nullptr, nullptr, nullptr};
    int count = 1;
    if (setup.lines) arguments[count++] = "--lines";
    if (!setup.file.empty()) arguments[count++] = setup.file.c_str();
    execv(program.c_str(), const_cast<char *const *>(arguments));
    _exit(127);
  }
  if (pipeEnds[1] >= 0) close(pipeEnds[1]);
  Ending ending;
  waitpid(child, &ending.wait, 0);
  ending.out = harness::readFile("out");
  ending.errors = harness::readFile("errors");
  return ending;
}

const char kQuiz[] = "X;Y\n?Erste\n!Ja\nX\n!Nein\nY\n\n?Zweite\n!Ja\nX\n!Nein\nY\n";

struct WriteFailureCase {
  const char *what;
  ::Setup setup;
  const char *reason;  // null: ended by SIGPIPE
};

TEST(Streams, AFailedWriteOfTheScreenEndsWithStatus1AndTheReason) {
  const WriteFailureCase cases[] = {
      {"a full device",
       {Input::kKeys, Output::kFull, false, false, {}},
       "kein Speicherplatz mehr frei"},
      {"closed standard output",
       {Input::kKeys, Output::kClosed, false, false, {}},
       "die Ausgabe ist geschlossen"},
      {"a pipe without reader, SIGPIPE ignored",
       {Input::kKeys, Output::kReaderGone, true, false, {}},
       "niemand liest die Ausgabe mehr"},
      // The convention for filters: the pipe's end ends the program by the signal.
      {"a pipe without reader", {Input::kKeys, Output::kReaderGone, false, false, {}}, nullptr},
  };
  for (const WriteFailureCase &c : cases) {
    harness::ScratchFolder folder;
    folder.write("typwahl.dat", kQuiz);
    folder.write("keys", "1230");
    Ending ending = launch(c.setup);
    if (c.reason == nullptr) {
      EXPECT_TRUE(WIFSIGNALED(ending.wait) && WTERMSIG(ending.wait) == SIGPIPE) << c.what;
      EXPECT_EQ("", ending.errors) << c.what;
      continue;
    }
    EXPECT_TRUE(ending.exitedWith(1)) << c.what << ": wait status " << ending.wait;
    EXPECT_EQ(std::string("typwahl: Fehler beim Schreiben der Ausgabe: ") + c.reason + "\n",
              ending.errors)
        << c.what;
  }
}

// Runs the program in the current folder on a terminal whose screen side it can only read, so
// that every write to it fails: what curses draws, and the last screen written as text after.
Ending launchOnUnwritableTerminal() {
  Ending ending;
  int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
    ADD_FAILURE() << "no pseudo terminal";
    return ending;
  }
  const std::string side = ptsname(terminal);
  pid_t child = fork();
  if (child == 0) {
    int keys = open(side.c_str(), O_RDWR | O_NOCTTY);
    int screen = open(side.c_str(), O_RDONLY | O_NOCTTY);
    dup2(open("errors", O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
    dup2(keys, STDIN_FILENO);
    dup2(screen, STDOUT_FILENO);
    close(terminal);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("TERM", "xterm", 1);
    execl(TYPWAHL_BINARY, "typwahl", static_cast<char *>(nullptr));
    _exit(127);
  }
  waitpid(child, &ending.wait, 0);
  close(terminal);
  ending.errors = harness::readFile("errors");
  return ending;
}

TEST(Streams, TheLastScreenWrittenAfterTheFullScreenModeIsCheckedToo) {
  // Without a question the quiz ends by itself: the last write is the text of its last screen.
  harness::ScratchFolder folder;
  folder.write("typwahl.dat", "X;Y\nnur ein Kommentar\n");
  Ending ending = launchOnUnwritableTerminal();
  EXPECT_TRUE(ending.exitedWith(1)) << "wait status " << ending.wait;
  EXPECT_EQ(0u, ending.errors.find("typwahl: Fehler beim Schreiben der Ausgabe: "))
      << ending.errors;
}

TEST(Streams, WithStandardInputClosedTheQuestionFileIsNotReadAsKeys) {
  // Were the file opened as descriptor 0, keys would be read where its reader left off: in the
  // comment of 1s that fills the file past the reader's first chunk.
  std::string ones;
  for (int line = 0; line < 20000; ++line) ones += "1111111111\n";
  harness::ScratchFolder folder;
  folder.write("typwahl.dat", kQuiz + ("\n" + ones));
  Ending ending = launch({Input::kClosed, Output::kFile, false, false, {}});
  EXPECT_TRUE(ending.exitedWith(0)) << ending.wait;
  EXPECT_EQ("", ending.errors);
  EXPECT_NE(std::string::npos, ending.out.find(" Das Programm wurde beendet.\n"));
  EXPECT_NE(std::string::npos, ending.out.find("Anzahl Fragen  =   0 /   2"));
}

struct OpenFailureCase {
  const char *what;
  const char *make;  // shell command that puts something in place of typwahl.dat
  const char *reason;
  bool unprivileged = false;  // run where permissions hold, also under root
};

TEST(Streams, AQuestionFileThatCannotBeOpenedIsExplainedOnStandardError) {
  const OpenFailureCase cases[] = {
      {"missing", "true", " nicht lesbar: Datei nicht gefunden"},
      {"a folder", "mkdir typwahl.dat", nullptr},
      {"a pipe", "mkfifo typwahl.dat", " nicht lesbar: keine reguläre Datei"},
      {"a device", "ln -s /dev/zero typwahl.dat", " nicht lesbar: keine reguläre Datei"},
      {"a link to nowhere", "ln -s nowhere typwahl.dat", " nicht lesbar: Datei nicht gefunden"},
      // The system's reasons in the program's own German, never in the system's English.
      {"a link through a file", "touch x && ln -s x/y typwahl.dat",
       " nicht lesbar: ein Teil des Pfades ist kein Ordner"},
      {"a link to itself", "ln -s typwahl.dat typwahl.dat",
       " nicht lesbar: zu viele symbolische Verknüpfungen"},
      {"not readable", "touch typwahl.dat && chmod 0 typwahl.dat",
       " nicht lesbar: keine Leserechte", true},
  };
  for (const OpenFailureCase &c : cases) {
    harness::ScratchFolder folder;
    ASSERT_EQ(0, std::system(c.make)) << c.what;
    folder.write("keys", "");
    char here[PATH_MAX];
    ASSERT_NE(nullptr, realpath(".", here));
    ::Setup setup;
    setup.unprivileged = c.unprivileged;
    if (c.unprivileged) {
      // Root reads what it likes; nobody enters the folder and runs the program in it.
      std::filesystem::copy_file(TYPWAHL_BINARY, "typwahl");
      ASSERT_EQ(0, chmod(".", 0755));
    }
    Ending ending = launch(setup);
    EXPECT_TRUE(ending.exitedWith(1)) << c.what << ": wait status " << ending.wait;
    // The screen's message first, then the folder and the reason.
    const std::string explanation =
        c.reason == nullptr
            ? "typwahl: " + std::string(here) + "/typwahl.dat ist ein Ordner, keine Datei"
            : "typwahl: typwahl.dat im Ordner " + std::string(here) + c.reason;
    EXPECT_EQ("Fehler beim einlesen von typwahl.dat !:!\n" + explanation + "\n", ending.errors)
        << c.what;
  }
}

struct ModeCase {
  const char *what;
  const char *make;  // shell command that puts the question file in place
  Output output;
  bool ignoreSigpipe;
};

TEST(Streams, LineByLineEveryFailureReadsAsInPlainMode) {
  const char *const quiz = "printf 'X;Y\\n?Erste\\n!Ja\\nX\\n' >typwahl.dat";
  const ModeCase cases[] = {
      {"a full device", quiz, Output::kFull, false},
      {"closed standard output", quiz, Output::kClosed, false},
      {"a pipe without reader, SIGPIPE ignored", quiz, Output::kReaderGone, true},
      {"a pipe without reader", quiz, Output::kReaderGone, false},
      {"no question file", "true", Output::kFile, false},
      {"a folder", "mkdir typwahl.dat", Output::kFile, false},
      {"a faulty file", "printf 'X\\n?Erste\\nX\\n' >typwahl.dat", Output::kFile, false},
  };
  for (const ModeCase &c : cases) {
    harness::ScratchFolder folder;
    ASSERT_EQ(0, std::system(c.make)) << c.what;
    folder.write("keys", "10");
    Ending endings[2];
    for (bool lines : {false, true}) {
      endings[lines] = launch({Input::kKeys, c.output, c.ignoreSigpipe, lines, {}});
    }
    EXPECT_EQ(endings[0].wait, endings[1].wait) << c.what;
    EXPECT_EQ(endings[0].errors, endings[1].errors) << c.what;
    EXPECT_NE(0, endings[1].wait) << c.what;
  }
}

// The first row of the last frame on standard output.
std::string firstRowOfLastFrame(const std::string &out) {
  size_t start = out.rfind("\f\n", out.size() - 3);
  start = start == std::string::npos ? 0 : start + 2;
  return out.substr(start, out.find('\n', start) - start);
}

TEST(Streams, ANameReachesTheMessagesSafeAsTypedAndWithItsReasonOnTheRow) {
  const std::string longFolder =
      std::string(60, 'o') + "/" + std::string(60, 'r') + "/" + std::string(60, 'd');
  struct Case {
    const char *what;
    std::string name;
    std::string shown;     // in the message on the screen and on standard error
    std::string onScreen;  // the screen's row 1, where the name must be cut
  } cases[] = {
      {"controls", "nix\x1B]2;X\a\x1B[2J.dat", "nix\\x1B]2;X\\x07\\x1B[2J.dat", ""},
      {"a typed escape", "lit\\x1B.dat", "lit\\\\x1B.dat", ""},
      {"a real escape", "lit\x1B.dat", "lit\\x1B.dat", ""},
      {"a bidirectional override", "abc\u202Etad.txt", "abc\\u202Etad.txt", ""},
      {"UTF-8", "Übung.dat", "Übung.dat", ""},
      {"a long path", longFolder + "/fehlt.dat", longFolder + "/fehlt.dat",
       "Fehler beim einlesen von " + std::string(16, 'o') + "..." + std::string(22, 'd') +
           "/fehlt.dat !:!"},
  };
  for (const Case &c : cases) {
    harness::ScratchFolder folder;
    folder.write("keys", "");
    char here[PATH_MAX];
    ASSERT_NE(nullptr, realpath(".", here));
    ::Setup setup;
    setup.file = c.name;
    Ending ending = launch(setup);
    EXPECT_TRUE(ending.exitedWith(1)) << c.what;
    const std::string message = "Fehler beim einlesen von " + c.shown + " !:!";
    const size_t slash = c.shown.rfind('/');
    const std::string file = slash == std::string::npos ? c.shown : c.shown.substr(slash + 1);
    const std::string in =
        slash == std::string::npos ? here : std::string(here) + "/" + c.shown.substr(0, slash);
    EXPECT_EQ(message + "\ntypwahl: " + file + " im Ordner " + in +
                  " nicht lesbar: Datei nicht gefunden\n",
              ending.errors)
        << c.what;
    EXPECT_EQ(c.onScreen.empty() ? message : c.onScreen, firstRowOfLastFrame(ending.out)) << c.what;
    // The whole message stands on its row: it is as wide as the row at most.
    EXPECT_LE(firstRowOfLastFrame(ending.out).size(), 80u) << c.what;
  }
}

// The folder said is the one that was searched: the root folder as "/", the current folder
// only for a name without one; a name that ends in a slash names no file in a folder, and is
// said whole, with no empty file name before "im Ordner".
TEST(Streams, TheFolderSearchedIsTheOneTheNameGives) {
  harness::ScratchFolder folder;
  folder.write("keys", "");
  char here[PATH_MAX];
  ASSERT_NE(nullptr, realpath(".", here));
  const struct {
    const char *name;
    std::string explanation;
  } cases[] = {
      {"/typwahl-fehlt.dat", "typwahl-fehlt.dat im Ordner /"},
      {"nichtda/", std::string(here) + "/nichtda"},
      {"nichtda/fehlt.dat", "fehlt.dat im Ordner " + std::string(here) + "/nichtda"},
  };
  for (const auto &c : cases) {
    ::Setup setup;
    setup.file = c.name;
    Ending ending = launch(setup);
    EXPECT_TRUE(ending.exitedWith(1)) << c.name;
    EXPECT_EQ("Fehler beim einlesen von " + std::string(c.name) +
                  " !:!\ntypwahl: " + c.explanation + " nicht lesbar: Datei nicht gefunden\n",
              ending.errors)
        << c.name;
  }
}

// A reason that the program has no words of its own for is the system's, in the language of the
// locale: the locale's messages are taken where that text is shown.
TEST(Streams, ASystemReasonComesInTheLanguageOfTheLocale) {
  harness::ScratchFolder folder;
  // Made in the folder: a name without a slash would go into the system's locale archive.
  const std::string make =
      "localedef -i de_DE -f UTF-8 '" + folder.path() + "/de_DE.UTF-8' >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0 ||
      access("/usr/share/locale/de/LC_MESSAGES/libc.mo", R_OK) != 0) {
    GTEST_SKIP() << "no German locale can be made here, or the system has no German texts";
  }
  // A write of fewer than eight bytes to an event counter fails with EINVAL, for which the
  // program keeps no German of its own.
  const int counter = eventfd(0, 0);
  ASSERT_GE(counter, 0);
  pid_t child = fork();
  if (child == 0) {
    dup2(counter, STDOUT_FILENO);
    dup2(open("errors", O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    unsetenv("LANGUAGE");
    setenv("LOCPATH", folder.path().c_str(), 1);
    setenv("LANG", "de_DE.UTF-8", 1);
    execl(TYPWAHL_BINARY, "typwahl", "--version", static_cast<char *>(nullptr));
    _exit(127);
  }
  close(counter);
  int wait = 0;
  waitpid(child, &wait, 0);
  EXPECT_TRUE(WIFEXITED(wait) && WEXITSTATUS(wait) == 1) << "wait status " << wait;
  const std::string errors = harness::readFile("errors");
  EXPECT_EQ(0u, errors.find("typwahl: Fehler beim Schreiben der Ausgabe: ")) << errors;
  EXPECT_EQ(std::string::npos, errors.find("Invalid argument")) << errors;
  EXPECT_NE(std::string::npos, errors.find("ungültig")) << errors;
}

TEST(Streams, AMissingFileIsExplainedWhenTheScreenCannotBeWritten) {
  harness::ScratchFolder folder;
  folder.write("keys", "");
  char here[PATH_MAX];
  ASSERT_NE(nullptr, realpath(".", here));
  ::Setup setup;
  setup.output = Output::kFull;
  setup.file = "fehlt.dat";
  Ending ending = launch(setup);
  EXPECT_TRUE(ending.exitedWith(1));
  EXPECT_EQ("Fehler beim einlesen von fehlt.dat !:!\ntypwahl: fehlt.dat im Ordner " +
                std::string(here) +
                " nicht lesbar: Datei nicht gefunden\ntypwahl: Fehler beim Schreiben der "
                "Ausgabe: kein Speicherplatz mehr frei\n",
            ending.errors);
}

}  // namespace
