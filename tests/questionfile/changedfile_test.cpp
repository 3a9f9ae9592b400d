// SPDX-License-Identifier: MIT
// A question file that changes under a run, or cannot be read in a round: a change of its bytes
// or its identity ends the run as changed during play, a failed read as unreadable, and nothing
// else ends it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "src/questionfile/questionfile.h"
#include "src/quiz/questions.h"
#include "src/quiz/typwahl.h"
#include "tests/harness.h"
#include "tests/questionfile/textlines.h"

namespace {

// Plays a run in which `change` is done to typwahl.dat while the first question waits.
class ChangingFrontend : public harness::ScriptFrontend {
 public:
  ChangingFrontend(const char *change) : ScriptFrontend(harness::keys("111")), change_(change) {}
  int waitForKey(const console::Screen &screen) override {
    if (waits.empty() && std::system(change_) != 0) ADD_FAILURE() << change_;
    return ScriptFrontend::waitForKey(screen);
  }

 private:
  const char *change_;
};

TEST(ChangedFile, AChangeOfTheBytesEndsTheRunAndNothingElseDoes) {
  const std::string quiz = "K;L\n?Eins\n!a\nK\n\n?Zwei\n!b\nL\n\n?Drei\n!c\nK\n";
  const std::string changed =
      harness::screenText("typwahl.dat wurde während des Spiels verändert !:!");
  // The same size, other answers, the times put back from a copy kept with them.
  const std::string sameSize =
      "cp -p typwahl.dat times && printf 'K;L\\n?Eins\\n!x\\nK\\n\\n?Zwei\\n!y\\nL\\n\\n?Drei\\n"
      "!z\\nK\\n' > typwahl.dat && touch -r times typwahl.dat";
  struct Case {
    std::string before;  // done before the run starts
    std::string change;  // done while the first question waits
    bool ends;
  } cases[] = {
      {"", ": > typwahl.dat", true},
      // The same bytes written again: the new modification time alone ends the run.
      {"", "cp typwahl.dat copy && cat copy > typwahl.dat && touch -m -d @1000000000 typwahl.dat",
       true},
      {"", "cp typwahl.dat copy && : > typwahl.dat && cat copy > typwahl.dat", true},
      {"", sameSize, true},
      // A link taken away at the same moment changes nothing of that.
      {"ln typwahl.dat second", sameSize + " && rm second", true},
      {"", "cp typwahl.dat copy && echo '?Neu' >> copy && mv copy typwahl.dat", false},
      {"", "rm typwahl.dat", false},
      {"", "mv typwahl.dat renamed", false},
      {"", "chmod 400 typwahl.dat", false},
      {"", "ln typwahl.dat second", false},
      {"ln typwahl.dat second", "rm second", false},
      {"", "touch -a -d @1000000000 typwahl.dat", false},
  };
  for (const Case &c : cases) {
    harness::ScratchFolder folder;
    folder.write("typwahl.dat", quiz);
    if (!c.before.empty()) {
      ASSERT_EQ(0, std::system(c.before.c_str())) << c.before;
    }
    ChangingFrontend frontend(c.change.c_str());
    int status = harness::runQuiz(frontend, 0);
    if (c.ends) {
      EXPECT_EQ(1, status) << c.change;
      EXPECT_EQ(1u, frontend.waits.size()) << c.change;
      EXPECT_EQ(changed, frontend.last.text()) << c.change;
      EXPECT_EQ(
          std::vector<std::string>{"typwahl.dat wurde w\x84hrend des Spiels ver\x84ndert !:!"},
          frontend.reports)
          << c.change;
    } else {
      EXPECT_EQ(0, status) << c.change;
      EXPECT_EQ(3u, frontend.waits.size()) << c.change;
      EXPECT_NE(std::string::npos, frontend.last.text().find("Anzahl Fragen  =   3 /   3"))
          << c.change;
    }
  }
}

// Where the second chunk of a round's read begins; the stand-in below changes what it reads.
off_t changedAt = -1;

ssize_t readChangedBetweenChunks(int fd, void *into, size_t room, off_t offset) {
  ssize_t got = pread(fd, into, room, offset);
  if (offset == changedAt && got > 0) static_cast<char *>(into)[0] ^= 1;
  return got;
}

TEST(ChangedFile, AChangeBetweenTwoChunksOfOneRoundsReadEndsTheRun) {
  // One question whose block is longer than a round's chunk of bytes read: seven long answers,
  // their lines drawn out by carriage returns.
  struct Case {
    const char *what;
    std::string letter;
    size_t chunk;
  } cases[] = {{"CP437", "a", kRoundRawChunk}, {"UTF-8", "\xc3\xa4", kRoundRawChunk}};
  for (const Case &c : cases) {
    auto text = [&c](size_t letters) {
      std::string t;
      for (size_t i = 0; i < letters; ++i) t += c.letter;
      return t;
    };
    std::string names;
    for (int n = 0; n < 6; ++n) names += (n ? ";" : "") + text(79);
    const std::string top = "K;L\n";
    std::string quiz = top + "?Eins\n";
    for (int a = 0; a < 7; ++a) {
      quiz += "!" + text(250) + std::string((c.chunk + 1000) / 7, '\r') + "\n" + names + "\n";
    }
    ASSERT_GT(quiz.size(), top.size() + c.chunk + 100) << c.what;
    harness::ScratchFolder folder;
    folder.write("typwahl.dat", quiz);
    changedAt = static_cast<off_t>(top.size() + c.chunk);
    harness::Override<decltype(readfile)> reading(readfile, readChangedBetweenChunks);
    harness::ScriptFrontend frontend(harness::keys("1"));
    EXPECT_EQ(1, harness::runQuiz(frontend, 0)) << c.what;
    EXPECT_EQ(0u, frontend.waits.size()) << c.what;
    EXPECT_EQ(harness::screenText("typwahl.dat wurde während des Spiels verändert !:!"),
              frontend.last.text())
        << c.what;
  }
}

// Fails every read from `failingFrom` on.
off_t failingFrom = -1;

ssize_t readFailingFrom(int fd, void *into, size_t room, off_t offset) {
  if (failingFrom >= 0 && offset + static_cast<off_t>(room) > failingFrom) {
    errno = EIO;
    return -1;
  }
  return pread(fd, into, room, offset);
}

TEST(ChangedFile, AReadThatFailsInARoundIsNoChange) {
  // A round reads its block, and the rest of it after the answers when they end early: a read
  // that fails in either is told as a failed read, not as a change.
  const std::string top = "K;L\n";
  std::string quiz = top + "?Eins\n!a\nK\n\nKommentar\n";
  while (quiz.size() < top.size() + 2 * kRoundRawChunk) quiz += std::string(99, 'x') + "\n";
  const off_t ofTheAnswers = static_cast<off_t>(top.size() + 3);
  const off_t ofTheRest = static_cast<off_t>(top.size() + kRoundRawChunk + 1);
  for (off_t from : {ofTheAnswers, ofTheRest}) {
    textlines::QuestionFile file(quiz);
    ASSERT_EQ(kNoFailure, readresult(file.get()).what) << from;
    resetrun();
    setQNR(file.get());
    failingFrom = from;
    harness::Override<decltype(readfile)> reading(readfile, readFailingFrom);
    selectrandomq(file.get());
    failingFrom = -1;
    EXPECT_EQ(1, ENDE) << from;
    EXPECT_EQ(kUnreadable, readresult(file.get()).what) << from;
    EXPECT_EQ(EIO, readresult(file.get()).error) << from;
  }
}

TEST(QuestionFile, AReadThatFailsIsToldNotEnded) {
  // The reader gives the failure back and the rounds stop; the run decides how to end.
  textlines::QuestionFile file("K;L\n?Eins\n!a\nK\n");
  ASSERT_NE(nullptr, file.get());
  resetrun();
  setQNR(file.get());
  ASSERT_EQ(1, QNR);
  FILE *grow = std::fopen("typwahl.dat", "a");  // the file changed in place
  ASSERT_NE(nullptr, grow);
  std::fputs("?Zwei\n", grow);
  std::fclose(grow);
  readclasses(file.get(), liste);
  EXPECT_EQ(0, CNR);
  EXPECT_EQ(kChanged, readresult(file.get()).what);
  selectrandomq(file.get());
  EXPECT_EQ(1, ENDE);
  EXPECT_EQ(kChanged, readresult(file.get()).what);
}

// Writes to the file at the start-up's first read, as an editor that saves while the program
// starts.
ssize_t readWhileWritten(int fd, void *into, size_t room, off_t offset) {
  if (offset == 0) {
    FILE *grow = std::fopen("typwahl.dat", "a");
    std::fputs("?Neu\n", grow);
    std::fclose(grow);
  }
  return pread(fd, into, room, offset);
}

TEST(ChangedFile, AFileWrittenWhileTheStartUpReadsItIsToldChanged) {
  harness::ScratchFolder folder;
  folder.write("typwahl.dat", "K;L\n?Eins\n!a\nK\n");
  harness::Override<decltype(readfile)> reading(readfile, readWhileWritten);
  harness::ScriptFrontend frontend(harness::keys("1"));
  EXPECT_EQ(1, harness::runQuiz(frontend, 0));
  EXPECT_EQ(harness::screenText("typwahl.dat wurde während des Spiels verändert !:!"),
            frontend.last.text());
  EXPECT_EQ(std::vector<std::string>{"typwahl.dat wurde w\x84hrend des Spiels ver\x84ndert !:!"},
            frontend.reports);
}

}  // namespace
