// SPDX-License-Identifier: MIT
// The line reader and the text mode: lines, their limits and the chunks they cross, held
// against the literal model of the text; the encodings and the stand-ins; reads that fail or
// are interrupted.
#include "src/questionfile/linereader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "src/questionfile/questionfile.h"
#include "tests/harness.h"
#include "tests/questionfile/textlines.h"

namespace {

using textlines::Line;
using textlines::QuestionFile;
using textlines::Reader;

// Lines of no more than kMaxLineLength characters, each its text's length, and the end.
std::vector<Line> shortLines(const std::vector<std::string> &texts) {
  std::vector<Line> lines;
  for (const std::string &text : texts)
    lines.push_back({static_cast<long long>(text.size()), text});
  lines.push_back({-1, ""});
  return lines;
}

// The lines of `bytes` as the quiz reads them: the encoding found by opening the file.
std::vector<Line> linesRead(const std::string &bytes, size_t room = kTextChunk) {
  QuestionFile file(bytes);
  EXPECT_FALSE(openfailed(file.get()));
  Reader reader(file.path(), readasutf8(file.get()), 0, room);
  return textlines::readAll(reader);
}

TEST(LineReader, ReadsLinesAsTextMode) {
  struct Case {
    const char *what;
    std::string bytes;
    std::vector<Line> lines;
  } cases[] = {
      {"a last line end gives no more line", "A\nB\n", {{1, "A"}, {1, "B"}, {-1, ""}}},
      {"a last line without line end reads as if it had one",
       "A\nB",
       {{1, "A"}, {1, "B"}, {-1, ""}}},
      {"CR LF ends a line", "?Wie\r\n!x\r\n", {{4, "?Wie"}, {2, "!x"}, {-1, ""}}},
      {"a CR inside a line is dropped", "Nord\rOst\n", {{7, "NordOst"}, {-1, ""}}},
      {"a CR after the last line end makes no line", "A\n\r", {{1, "A"}, {-1, ""}}},
      {"empty lines are empty", "\n\nX", {{0, ""}, {0, ""}, {1, "X"}, {-1, ""}}},
      {"Ctrl-Z ends the file", "N;O\n?F\x1a!Ja\n", {{3, "N;O"}, {2, "?F"}, {-1, ""}}},
      {"an empty file is one empty line", "", {{0, ""}, {-1, ""}}},
      {"so is one of carriage returns", "\r\r", {{0, ""}, {-1, ""}}},
  };
  for (const Case &c : cases) EXPECT_EQ(c.lines, linesRead(c.bytes)) << c.what;
}

TEST(LineReader, KeepsTheLimitAndThreeZeroBytesBehindIt) {
  QuestionFile file("longer line\nab\n" + std::string(600, 'x') + "\n");
  Reader reader(file.path(), false);
  char text[kLineBuffer];
  std::memset(text, 'x', sizeof text);
  reader.line(text);
  EXPECT_EQ(2, reader.line(text));
  EXPECT_EQ(std::string("ab\0\0\0", 5), std::string(text, 5));
  EXPECT_EQ(600, reader.line(text));
  EXPECT_EQ(std::string(3, '\0'), std::string(text + kMaxLineLength, 3));
}

TEST(LineReader, LinesAtTheLimitsAndAcrossTheChunksReadByTheRules) {
  // Lines of 500 characters and CR LF, so that a carriage return or a line end falls on every
  // side of a chunk's end, for the start-up's reads and a round's.
  auto around = [](size_t chunk) {
    std::string bytes = "K\n";
    for (size_t shift = 0; bytes.size() < chunk + 3000; ++shift) {
      bytes += std::string(497 + shift % 5, 'a' + shift % 26) + "\r\n";
    }
    return bytes;
  };
  struct Case {
    const char *what;
    std::string bytes;
  } cases[] = {
      {"510 characters", std::string(510, 'a') + "\n"},
      {"511 characters", std::string(511, 'a') + "\nK\n"},
      {"over-long lines", std::string(1023, 'a') + "\n" + std::string(5000, 'b') + "\nK"},
      {"zero bytes", std::string("a\0b\n\0\n", 6) + std::string(509, 'c') + '\0' + "d\n"},
      {"zero bytes in an over-long line", std::string(600, '\0') + "\n"},
      {"Ctrl-Z inside a line",
       "K;L\nab\x1a"
       "cd\n"},
      {"a carriage return at the end of a full line", std::string(510, 'a') + "\r\r\n"},
      {"a last line of 511 characters", std::string(511, 'a')},
      {"around the start-up's chunk", around(kTextChunk)},
      {"around a round's chunk", "?" + around(kRoundRawChunk)},
  };
  for (const Case &c : cases) {
    const std::vector<Line> expected = textlines::linesOf(textlines::textOf(c.bytes, false));
    EXPECT_EQ(expected, linesRead(c.bytes)) << c.what;
    EXPECT_EQ(expected, linesRead(c.bytes, kRoundRawChunk)) << c.what;
  }
}

// Gives the file's first `readable` bytes, then fails.
size_t readable = 0;

ssize_t readFailingAfter(int fd, void *into, size_t room, off_t offset) {
  if (static_cast<size_t>(offset) >= readable) {
    errno = EIO;
    return -1;
  }
  return pread(fd, into, std::min(room, readable - static_cast<size_t>(offset)), offset);
}

// Fails every other read as interrupted by a signal before it reads.
ssize_t readInterrupted(int fd, void *into, size_t room, off_t offset) {
  static bool interrupt = false;
  interrupt = !interrupt;
  if (interrupt) {
    errno = EINTR;
    return -1;
  }
  return pread(fd, into, room, offset);
}

TEST(LineReader, ALineCutByAReadErrorIsNoneAndTheErrorIsKept) {
  const std::string line = std::string(300, 'a') + std::string(kRoundRawChunk, '\r') + "b\n";
  const std::string bytes = "K\n?Q\n" + line + line;
  harness::ScratchFolder folder;
  folder.write("q.dat", bytes);
  for (size_t cut : {size_t{0}, size_t{5}, size_t{100}, 5 + line.size() - 1, 5 + line.size()}) {
    readable = cut;
    harness::Override<decltype(readfile)> failing(readfile, readFailingAfter);
    Reader reader(folder.path() + "/q.dat", false, 2, kRoundRawChunk);
    std::vector<Line> expected = {{2, "?Q"}};
    if (cut >= 5 + line.size()) expected.push_back({301, std::string(300, 'a') + "b"});
    expected.push_back({-1, ""});
    if (cut < 5) expected = {{-1, ""}};
    EXPECT_EQ(expected, textlines::readAll(reader)) << cut;
    EXPECT_TRUE(reader.get().failed) << cut;
    EXPECT_EQ(EIO, reader.get().error) << cut;
  }
}

TEST(LineReader, AnInterruptedReadIsMadeAgain) {
  std::string bytes = "K;L\n?Frage\n!a\nK\n\n";
  while (bytes.size() < 3 * kTextChunk) bytes += std::string(99, 'x') + "\n";
  harness::Override<decltype(readfile)> reads(readfile, readInterrupted);
  QuestionFile file(bytes);
  ASSERT_EQ(kNoFailure, readresult(file.get()).what);
  EXPECT_EQ(1, questioncount(file.get()));
  Reader reader(file.path(), false);
  const std::vector<Line> lines = textlines::readAll(reader);
  EXPECT_EQ(textlines::linesOf(bytes), lines);
  EXPECT_FALSE(reader.get().failed);
}

TEST(LineReader, ReadsUtf8AsCp437) {
  EXPECT_EQ(shortLines({"\x8epfel;\x99l;S\x81\xe1",
                        "?Gr\x94\xe1"
                        "e \xa8"}),
            linesRead("\xef\xbb\xbf"
                      "Äpfel;Öl;Süß\n?Größe €\n"));
}

TEST(LineReader, StandsInForWhatCp437LacksWithNoMarkOfTheFormat) {
  // A '?' in place of a dash or the euro sign would make a question of a comment or of a class
  // line; look-alikes become their ASCII form, anything else '¿'.
  EXPECT_EQ(shortLines({"- Kommentar ------",
                        "\xa8uro;S\x81"
                        "d",
                        "'a''' \"b\"\"\" <c> .", "\xa8\xa8\xa8\xa8\xa8"}),
            linesRead("– Kommentar ‐‑‒—―−\n€uro;Süd\n‘a’‚‛ “b”„‟ ‹c› …\n→◙♪○✓\n"));
}

TEST(LineReader, ReadsGlyphsOfControlBytesAsThoseBytesUnlessTheyWouldAct) {
  // § and ¶ are CP437's glyphs of 0x15 and 0x14; ◙ ♪ → ○ those of a line feed, a carriage
  // return, Ctrl-Z and a tab, which must not break the line or end the file.
  EXPECT_EQ(shortLines({"\x15 1 \x14 \x01 \x7f", "\xa8\xa8\xa8\xa8", "x"}),
            linesRead("§ 1 ¶ ☺ ⌂\n◙♪→○\nx\n"));
}

TEST(LineReader, ReadsOtherFilesByteForByte) {
  // Not valid UTF-8: a CP437 file, or Latin-1, is taken as it stands, a mark and all.
  EXPECT_EQ(shortLines({"\x8epfel;\xc3", "\xef\xbb\xbfX"}),
            linesRead("\x8epfel;\xc3\n\xef\xbb\xbfX\n"));
}

TEST(LineReader, TellsUtf8FromOtherText) {
  const std::string cases[] = {
      "plain ASCII",
      "S\xc3\xbc\xc3\x9f",
      "\x81"
      "ber",
      "\xc3",
      "ok \xc3\xbc then \xff",
      "\xe0\x80\x80",  // overlong
      "\xed\xa0\x80",  // surrogates, U+D800 to U+DFFF, and what borders them
      "\xed\xbf\xbf",
      "\xed\x9f\xbf",
      "\xee\x80\x80",
      "\xf4\x90\x80\x80",  // past U+10FFFF
      "\xef\xbb\xbf",
      "\xc3\xbc\x1a\xff",                             // behind Ctrl-Z nothing counts
      "\xc3\r\xbc",                                   // a carriage return breaks a sequence
      std::string(kTextChunk - 1, 'a') + "\xc3\xbc",  // a sequence across two reads
      std::string(kTextChunk - 1, 'a') + "\xc3",
      std::string(30, 'a') + "\xc3\xbc" + std::string(30, 'b') + "\xc3",
  };
  for (const std::string &bytes : cases) {
    QuestionFile file(bytes);
    EXPECT_EQ(textlines::isUtf8ByDefinition(bytes), readasutf8(file.get())) << bytes.substr(0, 40);
  }
}

}  // namespace
