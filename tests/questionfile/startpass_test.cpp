// SPDX-License-Identifier: MIT
// The start-up pass: lines at the limit in UTF-8, where characters and bytes differ, and the
// one reading of the file it makes.
#include "src/questionfile/startpass.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "src/questionfile/questionfile.h"
#include "src/quiz/questions.h"
#include "src/quiz/typwahl.h"
#include "tests/harness.h"
#include "tests/questionfile/textlines.h"

namespace {

std::string repeated(const std::string &piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// A class line of `characters` characters in two-byte letters, 47 names of up to 10.
std::string classline(int characters) {
  std::string line;
  for (int c = 0; c < characters; ++c) line += c % 11 == 10 ? ";" : "\xc3\xbc";
  return line;
}

TEST(StartUpPass, CountsTheCharactersOfAUtf8LineNotItsBytes) {
  const std::string block = "!a\nK\n";
  struct Case {
    const char *what;
    std::string bytes;
    long refusedat;  // 0: accepted
  } cases[] = {
      {"510 characters of four bytes",
       "K\xc3\xa4\n?" + repeated("\xf0\x9f\x98\x80", 509) + "\n" + block, 0},
      {"511 characters of four bytes",
       "K\xc3\xa4\n?" + repeated("\xf0\x9f\x98\x80", 510) + "\n" + block, 2},
      {"510 characters of three bytes",
       "K\xc3\xa4\n?" + repeated("\xe2\x82\xac", 509) + "\n" + block, 0},
      {"line 1 of 510 behind a byte-order mark", "\xef\xbb\xbf" + classline(510) + "\n?F\n" + block,
       0},
      {"line 1 of 511 behind a byte-order mark", "\xef\xbb\xbf" + classline(511) + "\n?F\n" + block,
       1},
      {"an answer of 254 behind CR LF",
       "K\xc3\xa4\r\n?F\r\n!" + repeated("\xc3\xa4", 254) + "\r\nK\r\n", 0},
      {"an answer of 255", "K\xc3\xa4\n?F\n!" + repeated("\xc3\xa4", 255) + "\nK\n", 3},
  };
  for (const Case &c : cases) {
    textlines::QuestionFile file(c.bytes);
    ASSERT_TRUE(readasutf8(file.get())) << c.what;
    const Treadresult &result = readresult(file.get());
    EXPECT_EQ(c.refusedat != 0 ? kRefused : kNoFailure, result.what) << c.what;
    if (c.refusedat != 0) {
      EXPECT_EQ(c.refusedat, result.line) << c.what;
    }
  }
}

// Counts the bytes read through the seam.
size_t bytesRead = 0;

ssize_t countedRead(int fd, void *into, size_t room, off_t offset) {
  const ssize_t got = pread(fd, into, room, offset);
  if (got > 0) bytesRead += static_cast<size_t>(got);
  return got;
}

TEST(StartUpPass, ReadsTheFileOnceAndThenEachReadOnlyItsOwnLines) {
  // Many empty lines after line 1 belong to no question: loading the class list reads line 1,
  // and a round its question's block, up to the next question or the end.
  const std::string first = "?Eins\n!a\nNord\n\n";
  const std::string second = "?Zwei\n!b\nOst\n";
  const std::string bytes = "Nord;Ost\r\n" + std::string(300000, '\n') + first + second;
  harness::ScratchFolder folder;
  folder.write("typwahl.dat", bytes);
  harness::Override<decltype(readfile)> counted(readfile, countedRead);
  bytesRead = 0;
  Tquestionfile *file = openquestionfile("typwahl.dat");
  ASSERT_EQ(kNoFailure, readresult(file).what);
  EXPECT_EQ(bytes.size(), bytesRead);
  EXPECT_FALSE(readasutf8(file));
  EXPECT_EQ(bytes.size(), bytesRead);
  bytesRead = 0;
  resetrun();
  readclasses(file, liste);
  EXPECT_EQ(2, CNR);
  EXPECT_EQ(10u, bytesRead);
  setQNR(file);
  std::vector<size_t> rounds;
  for (int round = 0; round < 2; ++round) {
    bytesRead = 0;
    selectrandomq(file);
    rounds.push_back(bytesRead);
  }
  std::sort(rounds.begin(), rounds.end());
  EXPECT_EQ((std::vector<size_t>{second.size(), first.size()}), rounds);
  EXPECT_EQ(kNoFailure, readresult(file).what);
  closequestionfile(file);
}

}  // namespace
