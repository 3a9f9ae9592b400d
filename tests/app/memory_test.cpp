// SPDX-License-Identifier: MIT
// The built program when memory runs out: whichever allocation fails first, in play and in the
// authors' check, it ends with "typwahl: zu wenig Speicher" and status 1, or it does without the
// memory and ends as usual, showing what a run with all its memory shows; never an abort, never
// a core file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/harness.h"

namespace {

const char kQuiz[] = "X;Y\n?Erste\n!Ja\nX\n!Nein\nY\n\n?Zweite\n!Ja\nX\n!Nein\nY\n";
const char kOutOfMemory[] = "typwahl: zu wenig Speicher\n";

struct Ending {
  int wait = 0;
  std::string out;
  std::string errors;
};

// Runs the program in the current folder with `setting` (FAILMALLOC_...=...) in its
// environment, keys from "keys", the screen to "out".
Ending run(const char *mode, const std::string &setting) {
  pid_t child = fork();
  if (child == 0) {
    dup2(open("keys", O_RDONLY), STDIN_FILENO);
    dup2(open("out", O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
    dup2(open("errors", O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("LD_PRELOAD", TYPWAHL_FAILING_MALLOC, 1);
    putenv(const_cast<char *>(setting.c_str()));
    if (mode == nullptr) {
      execl(TYPWAHL_BINARY, "typwahl", static_cast<char *>(nullptr));
    } else {
      execl(TYPWAHL_BINARY, "typwahl", mode, static_cast<char *>(nullptr));
    }
    _exit(127);
  }
  Ending ending;
  waitpid(child, &ending.wait, 0);
  ending.out = harness::readFile("out");
  ending.errors = harness::readFile("errors");
  return ending;
}

// What a run shows that does not depend on the order the questions came in: the last frame of
// a game (the results after both answers), or the whole report of the check.
std::string shown(const char *mode, const std::string &out) {
  if (mode != nullptr) return out;
  const size_t end = out.size() >= 2 ? out.size() - 2 : 0;
  const size_t start = out.rfind("\f\n", end == 0 ? 0 : end - 1);
  return start == std::string::npos ? out : out.substr(start + 2);
}

TEST(Memory, EveryAllocationThatFailsEndsWithTheMessageOrIsDoneWithout) {
  for (const char *mode : {static_cast<const char *>(nullptr), "--check"}) {
    const std::string what = mode ? mode : "play";
    harness::ScratchFolder folder;
    folder.write("typwahl.dat", kQuiz);
    folder.write("keys", "12");
    Ending whole = run(mode, "FAILMALLOC_REPORT=" + folder.path() + "/count");
    ASSERT_TRUE(WIFEXITED(whole.wait) && WEXITSTATUS(whole.wait) == 0) << what;
    ASSERT_EQ("", whole.errors) << what;
    const std::string expected = shown(mode, whole.out);
    ASSERT_NE(std::string::npos, expected.find(mode ? "2 Fragen" : "Anzahl Fragen  =   2 /   2"))
        << what << ": " << expected;
    const unsigned long count = std::strtoul(harness::readFile("count").c_str(), nullptr, 10);
    ASSERT_GT(count, 0u) << what;
    int messages = 0;
    for (unsigned long from = 1; from <= count; ++from) {
      Ending ending = run(mode, "FAILMALLOC_FROM=" + std::to_string(from));
      ASSERT_TRUE(WIFEXITED(ending.wait))
          << what << ", allocation " << from << " failing: wait status " << ending.wait;
      const int status = WEXITSTATUS(ending.wait);
      if (status == 1) {
        ++messages;
        EXPECT_EQ(kOutOfMemory, ending.errors) << what << ", allocation " << from << " failing";
      } else {
        // Done without: the run goes on to the end it has with all its memory.
        EXPECT_EQ(0, status) << what << ", allocation " << from << " failing: " << ending.errors;
        EXPECT_EQ("", ending.errors) << what << ", allocation " << from << " failing";
        EXPECT_EQ(expected, shown(mode, ending.out)) << what << ", allocation " << from;
      }
    }
    // Most allocations are ones the program cannot do without.
    EXPECT_GT(messages, 0) << what;
  }
}

}  // namespace
