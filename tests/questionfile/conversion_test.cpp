// SPDX-License-Identifier: MIT
// The conversion of a UTF-8 question file to CP437 by the line reader, held against the model
// fed the whole text one byte at a time: edge cases placed on both sides of the reads of a
// round and of the start-up, random texts, and every kind of broken sequence, which a file
// holds that changed after it was found to be UTF-8.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "src/questionfile/questionfile.h"
#include "tests/harness.h"
#include "tests/questionfile/textlines.h"

namespace {

// The file's start, at the ends of a round's reads and of the start-up's.
const size_t kBoundaries[] = {0, kRoundRawChunk, 2 * kRoundRawChunk, kTextChunk};

// Reads `bytes` as UTF-8 from the file's start and from each line start in `starts`, in reads
// of a round's size and of the start-up's, and compares each with the model's text. The bytes
// need not be valid: a file read as UTF-8 that changed since gives what the decoder gives.
void compare(const std::string &what, const std::string &bytes, std::vector<off_t> starts) {
  harness::ScratchFolder folder;
  folder.write("typwahl.dat", bytes);
  const std::string path = folder.path() + "/typwahl.dat";
  starts.insert(starts.begin(), 0);
  for (off_t start : starts) {
    const std::vector<textlines::Line> expected =
        textlines::linesOf(textlines::textOf(bytes.substr(start), true, start == 0));
    for (size_t room : {kRoundRawChunk, kTextChunk}) {
      textlines::Reader reader(path, true, start, room);
      EXPECT_EQ(expected, textlines::readAll(reader)) << what << ", from " << start;
    }
  }
}

// Where the lines of `bytes` begin.
std::vector<off_t> lineStarts(const std::string &bytes) {
  std::vector<off_t> starts = {0};
  for (size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] == '\n') starts.push_back(static_cast<off_t>(i + 1));
  }
  return starts;
}

TEST(Conversion, EdgeCasesOnEachSideOfEveryStepAndChunk) {
  struct Case {
    const char *what;
    std::string text;
  } cases[] = {
      {"ASCII", "Frage;Antwort eins\n"},
      {"letters side by side", "\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f\xc3\x84\xc3\x96\xc3\x9c"},
      {"letters between letters",
       "a\xc3\xa4"
       "b\xc3\xb6"
       "c\xc3\xbc"
       "d\xc3\x9f"},
      {"CR LF",
       "S\xc3\xbc"
       "d\r\n!Ja\r\n"},
      {"carriage returns alone and in a row", "a\r\rb\r\xc3\xa4\r"},
      {"a letter behind a carriage return", "\r\xc3\xa4\r\n"},
      {"three bytes",
       "\xe2\x82\xac \xe2\x80\x93 \xe2\x80\x9e"
       "x\xe2\x80\x9c"},
      {"four bytes", "\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf"},
      {"a byte-order mark in the text", "x\xef\xbb\xbfy"},
      {"letters of the whole two-byte range", "\xc2\x80\xc2\xa0\xdf\xbf\xce\xb1\xd0\x96"},
      {"a zero byte and control bytes", std::string("a\0\x01\x7f\xc3\xa4", 6)},
      {"Ctrl-Z ends the text", "\xc3\xa4\x1a\xc3\xb6\n"},
  };
  for (const Case &c : cases) {
    for (size_t boundary : kBoundaries) {
      // The case begins at each of the 24 places before the boundary and the 16 after it, so
      // at each place in a step and across the boundary; text before and after fills the
      // steps around it.
      for (size_t lead = 0; lead < 40; ++lead) {
        std::string head =
            "Nord;S\xc3\xbc"
            "d\n";
        size_t at = boundary > 24 ? boundary - 24 + lead : head.size() + lead;
        std::string before(at - head.size(), 'x');
        for (size_t i = 0; i < before.size(); i += 7) before[i] = '\n';
        std::string bytes =
            head + before + c.text + "\n\xc3\xa4\xc3\xb6" + std::string(40, 'y') + "\n";
        compare(std::string(c.what) + " at " + std::to_string(at), bytes,
                {static_cast<off_t>(bytes.rfind('\n', at - 1) + 1)});
        if (HasFailure()) return;
      }
    }
  }
}

TEST(Conversion, AByteOrderMarkIsDroppedOnlyAtTheFilesStart) {
  std::string bytes =
      "\xef\xbb\xbfNord;S\xc3\xbc"
      "d\n" +
      std::string(100, 'a') + "\n";
  compare("a mark at the start", bytes, {14});
}

// Random texts of the characters a question file holds, and of the rare ones, of the lengths
// that cross the chunks of both streams.
TEST(Conversion, RandomTextsReadAsTheDecoderReadsThem) {
  const std::vector<std::string> pieces = {"a",
                                           "e",
                                           "Typ",
                                           " ",
                                           ";",
                                           "\n",
                                           "\r\n",
                                           "\r",
                                           "\xc3\xa4",
                                           "\xc3\x9f",
                                           "\xc3\x9c",
                                           "\xc2\xa7",
                                           "\xce\xb2",
                                           "\xe2\x82\xac",
                                           "\xe2\x80\x93",
                                           "\xf0\x9f\x98\x80",
                                           "\xef\xbb\xbf",
                                           "?",
                                           "!",
                                           "\t"};
  std::mt19937 random(19);
  for (int file = 0; file < 60; ++file) {
    // Mostly the common pieces, in files from a few bytes to past the whole text's chunk.
    size_t length = file < 40 ? random() % 10000 : kTextChunk - 2000 + random() % 4000;
    bool rare = file % 3 == 0;
    std::string bytes =
        "Nord;S\xc3\xbc"
        "d\n";
    while (bytes.size() < length) {
      size_t pick = random() % (rare ? pieces.size() : 10);
      bytes += pieces[pick];
    }
    std::vector<off_t> starts = lineStarts(bytes);
    std::vector<off_t> some;
    for (int i = 0; i < 6; ++i) some.push_back(starts[random() % starts.size()]);
    compare("random file " + std::to_string(file), bytes, some);
    if (HasFailure()) return;
  }
}

// Sequences the decoder refuses, which a file read as UTF-8 can hold only once it has changed:
// each gives one '¿' and the text goes on as the decoder goes on.
TEST(Conversion, EveryBrokenSequenceOfAChangedFileGivesWhatTheDecoderGives) {
  const std::string broken[] = {
      "\x80",
      "\xbf",
      "\xc0\x80",
      "\xc1\xbf",
      "\xc3",
      "\xc3"
      "A",
      "\xc3\r",
      "\xc3\n",
      "\xc3\xc3\xa4",
      "\xe0\x80\x80",
      "\xe0\x9f\xbf",
      "\xed\xa0\x80",
      "\xed\xbf\xbf",
      "\xe2\x82"
      "x",
      "\xe2\x82",
      "\xf0\x80\x80\x80",
      "\xf0\x8f\xbf\xbf",
      "\xf4\x90\x80\x80",
      "\xf5\x80\x80\x80",
      "\xf8",
      "\xfe",
      "\xff",
      "\xc3\xa4\xa4",
      "\xe2\x82\xac\xac",
  };
  for (const std::string &sequence : broken) {
    for (size_t boundary : kBoundaries) {
      for (size_t lead = 0; lead < 20; ++lead) {
        size_t fill = boundary > 10 ? boundary - 10 + lead : lead;
        std::string head =
            "Nord;S\xc3\xbc"
            "d\n" +
            std::string(fill, 'x');
        std::string tail = "\xc3\xa4" + std::string(40, 'y') + "\n";
        std::string bytes = head + sequence + tail;
        std::string what = "a broken sequence at " + std::to_string(head.size());
        compare(what, bytes, {static_cast<off_t>(head.find('\n') + 1)});
        if (HasFailure()) return;
      }
    }
  }
}

TEST(Conversion, RandomBytesOfAChangedFileGiveWhatTheDecoderGives) {
  std::mt19937 random(1919);
  for (int file = 0; file < 40; ++file) {
    std::string bytes =
        "Nord;S\xc3\xbc"
        "d\n";
    size_t length = random() % 9000;
    while (bytes.size() < length) {
      unsigned r = random() % 8;
      // Runs of ASCII and letters, now and then a byte of any kind.
      if (r == 0) {
        bytes += static_cast<char>(random() % 256);
      } else {
        bytes += r < 3 ? "\xc3\xb6" : "ab";
      }
    }
    compare("random bytes " + std::to_string(file), bytes, {9});
    if (HasFailure()) return;
  }
}

}  // namespace
