// SPDX-License-Identifier: MIT
// The question file's reader through the built program: lines of gigabytes, and a file that
// changes between two keys in plain mode.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

#include "tests/harness.h"

namespace {

struct Outcome {
  int status = -1;
  std::string out;
  std::string errors;
};

// A program that stops writing must fail the test, not hang it.
constexpr int kDeadlineMilliseconds = 30000;

// Reads from `fd` until `done(text)` or the end, for at most until `deadline`; false when the
// deadline passed first.
template <typename Done>
bool readUntil(int fd, std::string &text, std::chrono::steady_clock::time_point deadline,
               Done done) {
  char buffer[4096];
  while (!done(text)) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd ready = {fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) == 0) return false;
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) return true;
    text.append(buffer, got);
  }
  return true;
}

size_t frameEnds(const std::string &text) {
  size_t count = 0;
  for (size_t at = 0; (at = text.find("\f\n", at)) != std::string::npos; at += 2) ++count;
  return count;
}

// Runs the program in the current folder with the keys in `first`; once its first frame is
// out, does `between` and types `second`.
Outcome runWithPause(const std::string &first, const char *between, const std::string &second) {
  int keys[2], frames[2], errors[2];
  if (pipe(keys) != 0 || pipe(frames) != 0 || pipe(errors) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    dup2(keys[0], 0);
    dup2(frames[1], 1);
    dup2(errors[1], 2);
    for (int fd : {keys[0], keys[1], frames[0], frames[1], errors[0], errors[1]}) close(fd);
    setenv("LC_ALL", "C.UTF-8", 1);
    execl(TYPWAHL_BINARY, TYPWAHL_BINARY, static_cast<char *>(nullptr));
    _exit(127);
  }
  close(keys[0]);
  close(frames[1]);
  close(errors[1]);
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMilliseconds);
  Outcome run;
  if (write(keys[1], first.data(), first.size()) != static_cast<ssize_t>(first.size())) return {};
  // Each key read shows one more frame first: wait for as many as keys were typed, and one.
  // Frames are written whole, so that the last one read is complete.
  bool inTime = readUntil(frames[0], run.out, deadline,
                          [&](const std::string &text) { return frameEnds(text) > first.size(); });
  if (inTime) {
    if (std::system(between) != 0) ADD_FAILURE() << between;
    if (write(keys[1], second.data(), second.size()) != static_cast<ssize_t>(second.size())) {
      ADD_FAILURE() << "the program stopped reading keys";
    }
  }
  close(keys[1]);
  auto atEnd = [](const std::string &) { return false; };
  inTime = inTime && readUntil(frames[0], run.out, deadline, atEnd) &&
           readUntil(errors[0], run.errors, deadline, atEnd);
  if (!inTime) {
    ADD_FAILURE() << "no frame or no end within " << kDeadlineMilliseconds << " ms";
    kill(child, SIGKILL);
  }
  close(frames[0]);
  close(errors[0]);
  int raw;
  waitpid(child, &raw, 0);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

std::string firstRowOfLastFrame(const std::string &out) {
  size_t end = out.rfind("\f\n");
  size_t start = out.rfind("\f\n", end - 1);
  start = start == std::string::npos ? 0 : start + 2;
  return out.substr(start, out.find('\n', start) - start);
}

TEST(Reader, ALineOfGigabytesIsRefusedAtItsLine) {
  // Sparse files, made with a seek: the line is zero bytes that take no room on the disk.
  struct Case {
    const char *head;
    off_t length;
    int line;
  } cases[] = {
      {"K\n?F\n!", off_t{1} << 31, 3},
      {"K\n?F\n!", (off_t{1} << 32) - 5248, 3},
      {"K\n", (off_t{1} << 32) + 3, 2},
      {"K\n?F\n!a\nK\n!", (off_t{1} << 32) + 3, 5},
  };
  for (const Case &c : cases) {
    harness::ScratchFolder folder;
    std::string head = c.head;
    int fd = open("typwahl.dat", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_EQ(static_cast<ssize_t>(head.size()), write(fd, head.data(), head.size()));
    ASSERT_EQ(1, pwrite(fd, "\n", 1, static_cast<off_t>(head.size()) + c.length));
    close(fd);
    Outcome run = runWithPause("", "true", "");
    std::string message =
        "Fehler in typwahl.dat, Zeile " + std::to_string(c.line) + ": Zeile länger als 510 Zeichen";
    EXPECT_EQ(1, run.status) << c.length;
    EXPECT_EQ(message + "\n", run.errors) << c.length;
    EXPECT_EQ(message, firstRowOfLastFrame(run.out)) << c.length;
  }
}

TEST(Reader, AFileChangedInPlaceBetweenTwoKeysEndsTheRunInPlainMode) {
  const std::string quiz = "K;L\n?Eins\n!a\nK\n\n?Zwei\n!b\nL\n\n?Drei\n!c\nK\n";
  const std::string changed = "typwahl.dat wurde während des Spiels verändert !:!";
  struct Case {
    const char *change;
    bool ends;
  } cases[] = {
      {": > typwahl.dat", true},
      {"cp typwahl.dat copy && cat copy > typwahl.dat", true},
      {"cp typwahl.dat copy && echo '?Neu' >> copy && mv copy typwahl.dat", false},
  };
  for (const Case &c : cases) {
    harness::ScratchFolder folder;
    folder.write("typwahl.dat", quiz);
    Outcome run = runWithPause("1", c.change, "11");
    if (c.ends) {
      EXPECT_EQ(1, run.status) << c.change;
      EXPECT_EQ(changed + "\n", run.errors) << c.change;
      EXPECT_EQ(changed + "\n" + std::string(24, '\n') + "\f\n",
                run.out.substr(run.out.rfind("\f\n", run.out.size() - 3) + 2))
          << c.change;
    } else {
      EXPECT_EQ(0, run.status) << c.change;
      EXPECT_EQ("", run.errors) << c.change;
      EXPECT_NE(std::string::npos, run.out.find("Anzahl Fragen  =   3 /   3")) << c.change;
    }
  }
}

}  // namespace
