// SPDX-License-Identifier: MIT
// The built program line by line, at a pseudo-terminal and through a pipe: a whole game writes
// no escape byte and each question once, ends with the shares of the same game in plain mode,
// and gives the terminal back as it found it, also when a signal ends it.
#include <fcntl.h>
#include <glob.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/harness.h"

namespace {

// The clock of every run, so that runs with the same keys ask in the same order.
const char kFrozenTime[] = "2024-01-01 12:00:00";

// The preload library that fixes the clock; empty where it is not installed.
std::string faketimeLibrary() {
  glob_t found;
  std::string path;
  if (glob("/usr/lib/*/faketime/libfaketime.so.1", 0, nullptr, &found) == 0) {
    path = found.gl_pathv[0];
  }
  globfree(&found);
  return path;
}

std::string sampleQuiz() {
  return harness::readFile(TYPWAHL_SAMPLE);
}

// The texts of the sample's questions, in UTF-8 as the file has them.
std::vector<std::string> questionTexts(const std::string &file) {
  std::vector<std::string> texts;
  std::istringstream lines(file);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line[0] == '?') texts.push_back(line.substr(1));
  }
  return texts;
}

struct PipeRun {
  std::string out;
  int status = -1;  // as waitpid gives it
};

// Runs the program with `arguments` through pipes, the keys as its input.
PipeRun throughPipe(const std::string &file, const std::string &keys, const std::string &arguments,
                    const std::string &locale = "C.UTF-8") {
  harness::ScratchFolder folder;
  folder.write("typwahl.dat", file);
  folder.write("keys", keys);
  std::string command = "cd '" + folder.path() + "' && env LC_ALL=" + locale + " LD_PRELOAD='" +
                        faketimeLibrary() + "' FAKETIME='" + kFrozenTime +
                        "' '" TYPWAHL_BINARY "' " + arguments + " <keys >out 2>/dev/null";
  PipeRun run;
  run.status = std::system(command.c_str());
  run.out = harness::readFile(folder.path() + "/out");
  return run;
}

// The program at a pseudo-terminal of 80 x 25: each key is typed once the program asks for
// one (the prompt has come once more than keys were typed), then the output is read to its
// end. `signal` set: once the keys are typed, it is sent (Ctrl-C and Ctrl-\ typed).
class PtyRun {
 public:
  PtyRun(const std::string &file, std::vector<std::string> environment,
         std::vector<std::string> arguments) {
    folder_.write("typwahl.dat", file);
    winsize size = {25, 80, 0, 0};
    // The settings the terminal starts with, given to forkpty and held against the ones it
    // ends with: read from it once the program runs, they may already be the program's.
    before_ = newTerminalSettings();
    pid_ = forkpty(&master_, nullptr, &before_, &size);
    if (pid_ == 0) {
      if (chdir(folder_.path().c_str()) != 0) _exit(126);
      for (const std::string &variable : environment) {
        size_t equals = variable.find('=');
        if (equals == std::string::npos) {
          unsetenv(variable.c_str());
        } else {
          setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
        }
      }
      std::vector<char *> argv = {const_cast<char *>(TYPWAHL_BINARY)};
      for (std::string &argument : arguments) argv.push_back(argument.data());
      argv.push_back(nullptr);
      execv(TYPWAHL_BINARY, argv.data());
      _exit(127);
    }
  }

  ~PtyRun() {
    if (master_ >= 0) close(master_);
    if (pid_ > 0 && status_ == -1) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Waits until `text` has appeared `count` times in all; false after 10 seconds or the end.
  bool waitFor(const std::string &text, int count) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (occurrences(text) < count) {
      if (std::chrono::steady_clock::now() > deadline || !readSome(100)) {
        if (ended_ || std::chrono::steady_clock::now() > deadline) return false;
      }
    }
    return true;
  }

  // Types each key when the program waits for it; stops early when the program ends.
  void typeKeys(const std::string &keys) {
    for (size_t i = 0; i < keys.size(); ++i) {
      if (!waitFor(" (0 beendet): ", static_cast<int>(i) + 1)) return;
      ASSERT_EQ(1, write(master_, &keys[i], 1));
    }
  }

  // Types each key, all its bytes at once, when the program waits for it.
  void typeWholeKeys(const std::vector<std::string> &keys) {
    for (size_t i = 0; i < keys.size(); ++i) {
      if (!waitFor(" (0 beendet): ", static_cast<int>(i) + 1)) return;
      ASSERT_EQ(static_cast<ssize_t>(keys[i].size()),
                write(master_, keys[i].data(), keys[i].size()));
    }
  }

  void send(int signal) { kill(pid_, signal); }

  // Reads to the end and reaps the program.
  void finish() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ended_ && std::chrono::steady_clock::now() < deadline) readSome(100);
    termios after;
    settingsKept_ = tcgetattr(master_, &after) == 0 && sameSettings(before_, after);
    // Still waiting for a key after all that time: a fault, which must fail, not hang.
    if (!ended_) kill(pid_, SIGKILL);
    if (waitpid(pid_, &status_, 0) != pid_) status_ = -2;
  }

  const std::string &out() const { return out_; }
  int status() const { return status_; }
  bool settingsKept() const { return settingsKept_; }

 private:
  int occurrences(const std::string &text) const {
    int count = 0;
    for (size_t at = out_.find(text); at != std::string::npos; at = out_.find(text, at + 1)) {
      ++count;
    }
    return count;
  }

  bool readSome(int milliseconds) {
    pollfd input = {master_, POLLIN, 0};
    if (poll(&input, 1, milliseconds) <= 0) return false;
    char buffer[4096];
    ssize_t got = read(master_, buffer, sizeof buffer);
    // The last writer of the terminal is gone: EIO.
    if (got <= 0) {
      ended_ = true;
      return false;
    }
    out_.append(buffer, got);
    return true;
  }

  // What a new pseudo-terminal starts with, as a user's shell leaves it: echo, whole lines.
  static termios newTerminalSettings() {
    termios settings = {};
    int master = -1;
    int side = -1;
    if (openpty(&master, &side, nullptr, nullptr, nullptr) == 0) {
      tcgetattr(side, &settings);
      close(side);
      close(master);
    }
    EXPECT_TRUE(settings.c_lflag & ICANON) << "no pseudo-terminal to take settings from";
    return settings;
  }

  static bool sameSettings(const termios &a, const termios &b) {
    return a.c_lflag == b.c_lflag && a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
           a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
  }

  harness::ScratchFolder folder_;
  int master_ = -1;
  pid_t pid_ = -1;
  termios before_;
  std::string out_;
  bool ended_ = false;
  bool settingsKept_ = false;
  int status_ = -1;
};

std::string trimmed(const std::string &text) {
  size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

std::vector<std::string> linesOf(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The shares of the final results told line by line, and the counter as "N/M".
std::map<std::string, std::string> toldShares(const std::string &out) {
  std::map<std::string, std::string> shares;
  const std::vector<std::string> lines = linesOf(out);
  size_t i = 0;
  int answered = 0, total = 0;
  while (i < lines.size() &&
         std::sscanf(lines[i].c_str(), "Ergebnis nach %d von %d Fragen:", &answered, &total) != 2) {
    ++i;
  }
  if (i == lines.size()) return shares;
  shares["Anzahl Fragen"] = std::to_string(answered) + "/" + std::to_string(total);
  for (++i; i < lines.size(); ++i) {
    const std::string &line = lines[i];
    if (line.size() < 3 || line.compare(line.size() - 2, 2, " %") != 0) continue;
    size_t blank = line.rfind(' ', line.size() - 3);
    if (blank == std::string::npos) continue;
    shares[line.substr(0, blank)] = line.substr(blank + 1, line.size() - 3 - blank);
  }
  return shares;
}

// The same from the last frame of plain mode: each entry is a name, " = ", and a share with
// " %" or the counter's "N / M".
std::map<std::string, std::string> frameShares(const std::string &out) {
  std::map<std::string, std::string> shares;
  size_t end = out.rfind("\f\n");
  size_t start =
      end == std::string::npos || end == 0 ? std::string::npos : out.rfind("\f\n", end - 1);
  for (const std::string &row : linesOf(out.substr(start == std::string::npos ? 0 : start + 2))) {
    for (size_t at = 0, equals; (equals = row.find(" = ", at)) != std::string::npos;) {
      const std::string name = trimmed(row.substr(at, equals - at));
      char *rest = nullptr;
      long value = std::strtol(row.c_str() + equals + 3, &rest, 10);
      at = rest - row.c_str();
      if (row.compare(at, 2, " %") == 0) {
        shares[name] = std::to_string(value);
        at += 2;
      } else if (row.compare(at, 3, " / ") == 0) {
        long total = std::strtol(row.c_str() + at + 3, &rest, 10);
        shares[name] = std::to_string(value) + "/" + std::to_string(total);
        at = rest - row.c_str();
      }
    }
  }
  return shares;
}

// Answers of every kind, refused keys between them; enough for every question.
const char kKeys[] = "1x2\x1b[A3494123412341234";

TEST(LinesProgram, AWholeGameAtATerminalAndThroughAPipeEndsAsInPlainMode) {
  if (faketimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed (faketime)";
  const std::string quiz = sampleQuiz();
  const std::vector<std::string> questions = questionTexts(quiz);
  ASSERT_EQ(11u, questions.size());
  const std::string keys(kKeys);

  PipeRun plain = throughPipe(quiz, keys, "");
  ASSERT_EQ(0, plain.status);
  const std::map<std::string, std::string> expected = frameShares(plain.out);
  ASSERT_EQ("11/11", expected.at("Anzahl Fragen"));
  ASSERT_EQ(5u, expected.size()) << plain.out;

  PipeRun pipe = throughPipe(quiz, keys, "--lines");
  EXPECT_EQ(0, pipe.status);
  EXPECT_EQ(expected, toldShares(pipe.out)) << pipe.out;

  PtyRun terminal(quiz,
                  {"LC_ALL=C.UTF-8", "TERM=xterm-256color", "LD_PRELOAD=" + faketimeLibrary(),
                   std::string("FAKETIME=") + kFrozenTime},
                  {"--lines"});
  terminal.typeKeys(keys);
  terminal.finish();
  EXPECT_TRUE(WIFEXITED(terminal.status()) && WEXITSTATUS(terminal.status()) == 0);
  EXPECT_TRUE(terminal.settingsKept());
  EXPECT_EQ(expected, toldShares(terminal.out())) << terminal.out();

  for (const std::string *out : {static_cast<const std::string *>(&pipe.out), &terminal.out()}) {
    EXPECT_EQ(std::string::npos, out->find('\x1b')) << *out;
    const std::vector<std::string> lines = linesOf(*out);
    for (const std::string &question : questions) {
      EXPECT_EQ(1, std::count(lines.begin(), lines.end(), question)) << question;
    }
  }
  // The terminal's own echo is off: only the keys taken are written, behind their prompt.
  EXPECT_EQ(std::string::npos, terminal.out().find(" (0 beendet): x")) << terminal.out();
  EXPECT_EQ(std::string::npos, terminal.out().find("[A")) << terminal.out();
  EXPECT_NE(std::string::npos, terminal.out().find(" (0 beendet): 1\r\n"));
}

// The keys of the line mode through a pipe, as a script types them, in a UTF-8 locale and in
// the C locale: h, w and s say the keys, the question and the standing and answer nothing; a
// 0 asks, a key other than 0 goes back, and only 00 ends; the lead after each answer and the
// verdict at the end. Lines through a pipe are never wrapped.
TEST(LinesProgram, ThroughAPipeTheKeysSayAgainAndOnly00Ends) {
  if (faketimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed (faketime)";
  const std::string quiz =
      "Nachteule;Frühaufsteher\n?Wann stehen Sie auf?\n!Früh\nFrühaufsteher\n!Spät\nNachteule\n"
      "\n?Wann gehen Sie schlafen?\n!Früh\nFrühaufsteher\n!Spät\nNachteule\n";
  const std::string keysLine =
      "für die Antwort, w wiederholt die Frage, s Stand, h Hilfe, 0 beendet.\n";
  const std::string question =
      "Frage 1 von 2\nWann gehen Sie schlafen?\n 1) Früh\n 2) Spät\nAntwort 1 oder 2 (0 beendet): ";
  const std::string confirm = "Wirklich beenden? 0 beendet, jede andere Taste spielt weiter. ";
  for (const char *locale : {"C.UTF-8", "C"}) {
    PipeRun played = throughPipe(quiz, "hws0x1200", "--lines", locale);
    EXPECT_EQ(0, WEXITSTATUS(played.status)) << locale;
    EXPECT_EQ("Tasten: Nummer " + keysLine + question + "\nTasten: 1 oder 2 " + keysLine +
                  "Antwort 1 oder 2 (0 beendet): \n" + question +
                  "\nStand nach 0 von 2 Fragen: Frühaufsteher 0 %, Nachteule 0 %\n"
                  "Antwort 1 oder 2 (0 beendet): 0\n" +
                  confirm +
                  "\nAntwort 1 oder 2 (0 beendet): 1\n"
                  "Vorne: Frühaufsteher mit 100 %\n"
                  "Frage 2 von 2\nWann stehen Sie auf?\n 1) Früh\n 2) Spät\n"
                  "Antwort 1 oder 2 (0 beendet): 2\n"
                  "Vorne: Frühaufsteher und Nachteule mit je 50 %\n"
                  "Das Programm wurde beendet.\nErgebnis nach 2 von 2 Fragen:\n"
                  "Frühaufsteher 50 %\nNachteule 50 %\n"
                  "Ihr Typ: Frühaufsteher und Nachteule (je 50 %)\n",
              played.out)
        << locale;
    // A script ends with 00; one 0 and a closed keyboard end as well.
    for (const char *keys : {"00", "0"}) {
      played = throughPipe(quiz, keys, "--lines", locale);
      EXPECT_EQ(0, WEXITSTATUS(played.status)) << locale;
      EXPECT_NE(std::string::npos,
                played.out.find("(0 beendet): 0\n" + confirm + "0\nDas Programm wurde beendet.\n"))
          << locale << " " << keys << "\n"
          << played.out;
    }
  }
}

// A UTF-8 file's characters that the screen's code page lacks: the line mode writes them as the
// file has them where the locale shows them, the C locale and plain mode keep the stand-ins.
TEST(LinesProgram, ThroughAPipeTheFilesCharactersShowWhereTheLocaleHasThem) {
  const std::string quiz = "Nord;Ost\n?Kostet 5 € → viel ≠ wenig?\n!Ja, 3 €\nNord\n!Nein\nOst\n";
  struct Case {
    const char *locale;
    const char *arguments;
    const char *told;
  } cases[] = {
      {"C.UTF-8", "--lines", "\nKostet 5 € → viel ≠ wenig?\n 1) Ja, 3 €\n 2) Nein\n"},
      {"C", "--lines", "\nKostet 5 ¿ ¿ viel ¿ wenig?\n 1) Ja, 3 ¿\n 2) Nein\n"},
      {"C.UTF-8", "", "Kostet 5 ¿ ¿ viel ¿ wenig?"},
  };
  for (const Case &c : cases) {
    PipeRun played = throughPipe(quiz, "1", c.arguments, c.locale);
    EXPECT_EQ(0, WEXITSTATUS(played.status)) << c.locale << " " << c.arguments;
    EXPECT_NE(std::string::npos, played.out.find(c.told)) << c.locale << " " << c.arguments << "\n"
                                                          << played.out;
    if (*c.arguments == '\0') {
      EXPECT_EQ(std::string::npos, played.out.find("€"));
    }
  }
}

// At a terminal such characters are wrapped as the screen's characters are, one column each,
// an answer's continuation under its text.
TEST(LinesProgram, AtATerminalTheFilesCharactersAreWrappedOneColumnEach) {
  std::string question = "Kostet";
  for (int i = 0; i < 20; ++i) question += " 10€";
  question += " → viel?";
  std::string answer = " 1)";
  for (int i = 0; i < 30; ++i) answer += " 3€";
  const std::string quiz = "K\n?" + question + "\n!" + answer.substr(4) + "\nK\n";
  for (const char *locale : {"C.UTF-8", "C"}) {
    const std::string euro = std::strcmp(locale, "C") == 0 ? "¿" : "€";
    const std::string arrow = std::strcmp(locale, "C") == 0 ? "¿" : "→";
    std::string rows = "Kostet";
    for (int i = 0; i < 18; ++i) rows += " 10" + euro;
    rows += "\r\n10" + euro + " 10" + euro + " " + arrow + " viel?\r\n 1)";
    for (int i = 0; i < 25; ++i) rows += " 3" + euro;
    rows += "\r\n   ";
    for (int i = 0; i < 5; ++i) rows += " 3" + euro;
    PtyRun terminal(quiz, {std::string("LC_ALL=") + locale, "TERM=xterm"}, {"--lines"});
    terminal.typeKeys("1");
    terminal.finish();
    EXPECT_NE(std::string::npos, terminal.out().find("\r\n" + rows + "\r\n")) << locale << "\n"
                                                                              << terminal.out();
  }
}

// A key that sends a character of several bytes is one key that is no answer: one hint.
TEST(LinesProgram, AtATerminalAKeyOfSeveralBytesGetsOneHint) {
  PtyRun terminal("K\n?Frage\n!Ja\nK\n", {"LC_ALL=C.UTF-8", "TERM=xterm"}, {"--lines"});
  terminal.typeWholeKeys({"€", "😀", "ä", "1"});
  terminal.finish();
  const std::string &out = terminal.out();
  int hints = 0;
  const std::string hint = "Bitte 1 drücken, 0 beendet.";
  for (size_t at = out.find(hint); at != std::string::npos; at = out.find(hint, at + 1)) ++hints;
  EXPECT_EQ(3, hints) << out;
  EXPECT_TRUE(WIFEXITED(terminal.status()) && WEXITSTATUS(terminal.status()) == 0) << out;
  EXPECT_NE(std::string::npos, out.find(" (0 beendet): 1\r\nVorne: K mit 100 %")) << out;
}

struct Environment {
  const char *what;
  std::vector<std::string> variables;
  std::vector<std::string> arguments;
  const char *note;  // the start of the first line, before the quiz's
};

TEST(LinesProgram, ATerminalThatCannotPlaceTheCursorPlaysLineByLine) {
  const Environment cases[] = {
      {"--lines", {"TERM=xterm"}, {"--lines"}, "Tasten: Nummer f"},
      {"TERM=dumb", {"TERM=dumb"}, {}, "typwahl: beim Terminaltyp 'dumb' l"},
      {"no TERM", {"TERM"}, {}, "typwahl: die Umgebungsvariable TERM ist nicht gesetzt"},
      {"LC_ALL=C", {"TERM=dumb", "LC_ALL=C"}, {}, "typwahl: beim Terminaltyp 'dumb' l"},
  };
  const std::string quiz =
      "Nachteule;Frühaufsteher\n?Wann stehen Sie auf?\n!Früh\nFrühaufsteher\n!Spät\nNachteule\n"
      "\n?Wann gehen Sie schlafen?\n!Früh\nFrühaufsteher\n!Spät\nNachteule\n";
  for (const Environment &c : cases) {
    std::vector<std::string> variables = c.variables;
    if (variables.size() < 2) variables.push_back("LC_ALL=C.UTF-8");
    PtyRun terminal(quiz, variables, c.arguments);
    terminal.typeKeys("22");
    terminal.finish();
    EXPECT_EQ(0u, terminal.out().find(c.note)) << c.what << "\n" << terminal.out();
    EXPECT_EQ(std::string::npos, terminal.out().find('\x1b')) << c.what;
    EXPECT_TRUE(WIFEXITED(terminal.status()) && WEXITSTATUS(terminal.status()) == 0) << c.what;
    EXPECT_TRUE(terminal.settingsKept()) << c.what;
    // UTF-8 in the C locale too, as in the terminal.
    EXPECT_NE(std::string::npos, terminal.out().find("\r\nFrühaufsteher 0 %\r\n")) << c.what;
    EXPECT_NE(std::string::npos, terminal.out().find("\r\nNachteule 100 %\r\n")) << c.what;
  }
}

struct Ending {
  const char *what;
  const char *typed;  // typed at the prompt; none: the signal is sent
  int signal;
};

TEST(LinesProgram, ASignalGivesTheTerminalBackAndEndsTheProgramByItself) {
  const Ending endings[] = {
      {"Ctrl-C", "\x03", SIGINT},
      {"Ctrl-\\", "\x1c", SIGQUIT},
      {"SIGTERM", nullptr, SIGTERM},
      {"SIGHUP", nullptr, SIGHUP},
  };
  for (const Ending &ending : endings) {
    PtyRun terminal("K\n?Frage\n!Ja\nK\n", {"LC_ALL=C.UTF-8", "TERM=xterm"}, {"--lines"});
    ASSERT_TRUE(terminal.waitFor(" (0 beendet): ", 1)) << ending.what;
    if (ending.typed != nullptr) {
      terminal.typeKeys(ending.typed);
    } else {
      terminal.send(ending.signal);
    }
    terminal.finish();
    EXPECT_TRUE(WIFSIGNALED(terminal.status()) && WTERMSIG(terminal.status()) == ending.signal)
        << ending.what << ": status " << terminal.status();
    EXPECT_TRUE(terminal.settingsKept()) << ending.what;
    // The shell's prompt starts a line of its own.
    const std::string prompt = "Antwort 1 (0 beendet): \r\n";
    EXPECT_EQ(prompt, terminal.out().substr(terminal.out().size() -
                                            std::min(terminal.out().size(), prompt.size())))
        << ending.what;
  }
}

}  // namespace
