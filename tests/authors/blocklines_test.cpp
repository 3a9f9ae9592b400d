// SPDX-License-Identifier: MIT
// The check's block reader against the model of the text mode: the same lines, lengths and
// end, with runs of empty lines passed over, on edge cases, random files and a sparse file, and
// a read that fails told.
#include "src/authors/blocklines.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "src/questionfile/questionfile.h"
#include "tests/harness.h"
#include "tests/questionfile/textlines.h"

namespace {

struct Line {
  long long length;
  std::string text;  // the first kMaxLineLength characters, zero bytes included
  bool operator==(const Line &other) const { return length == other.length && text == other.text; }
};

Line taken(const char *text, long long length) {
  return {length, std::string(text, static_cast<size_t>(std::min<long long>(length, 510)))};
}

// The lines as the model of the text mode makes them; an empty line stands for each line of a
// run that the block reader passes over.
std::vector<Line> byline(const std::string &path) {
  Tquestionfile *dat = openquestionfile(path.c_str());
  EXPECT_NE(nullptr, dat);
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<Line> lines;
  for (const textlines::Line &line :
       textlines::linesOf(textlines::textOf(bytes, readasutf8(dat)))) {
    if (line.length >= 0) lines.push_back({line.length, line.text});
  }
  closequestionfile(dat);
  return lines;
}

std::vector<Line> byblock(const std::string &path, bool skip) {
  Tquestionfile *dat = openquestionfile(path.c_str());
  EXPECT_NE(nullptr, dat);
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  auto reader = std::make_unique<Tblocklines>(fd, readasutf8(dat));
  std::vector<Line> lines;
  char text[kLineBuffer];
  long long length;
  for (;;) {
    if (skip) lines.resize(lines.size() + reader->skipempty(LONG_MAX), Line{0, ""});
    if ((length = reader->next(text)) < 0) break;
    lines.push_back(taken(text, length));
    EXPECT_EQ('\0', text[std::min<long long>(length, 510)]);
  }
  EXPECT_FALSE(reader->failed());
  close(fd);
  closequestionfile(dat);
  return lines;
}

TEST(BlockLines, GiveTheLineReadersLines) {
  const std::string longline(1500, 'x');
  const std::string cases[] = {
      "",
      "\n",
      "\r",
      "\n\n\n",
      "Nord;Ost\r\n?Wohin?\r\n!Hoch\r\nNord\r\n",
      "Nord;Ost\n?Wohin?\n!Hoch\nNord",
      "Nord\rOst\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n?Frage\n",
      "Nord;Ost\n?Frage\x1A!Rest\n",
      "\x1A",
      "a\0b\n\0\n",
      longline + "\n" + longline,
      "\xEF\xBB\xBFNord;S\xC3\xBC"
      "d\n\n\n?W\xC3\xB6hin \xE2\x80\x93 jetzt?\n",
      "S\x81"
      "d\r\n\r\n\r\n",
  };
  harness::ScratchFolder folder;
  for (const std::string &bytes : cases) {
    folder.write("q.dat", bytes);
    const std::vector<Line> lines = byline(folder.path() + "/q.dat");
    EXPECT_EQ(lines, byblock(folder.path() + "/q.dat", false)) << bytes;
    EXPECT_EQ(lines, byblock(folder.path() + "/q.dat", true)) << bytes;
  }
}

TEST(BlockLines, GiveTheLineReadersLinesOnRandomFiles) {
  std::mt19937 random(16);
  // Single bytes, which mostly make a file that is not UTF-8, and whole characters, which make
  // one that is: a byte-order mark, two-, three- and four-byte sequences, across the blocks.
  const std::vector<std::string> bytes = {"\n", "\n", "\n",   "\r",   "?",    "!",   ";",
                                          "a",  " ",  "\x1A", "\xC3", "\xBC", "\x84"};
  const std::vector<std::string> characters = {"\n",
                                               "\n",
                                               "\n",
                                               "\r",
                                               "?",
                                               "!",
                                               ";",
                                               "a",
                                               " ",
                                               "\xC3\xBC",
                                               "\xE2\x80\x93",
                                               "\xE2\x82\xAC",
                                               "\xF0\x9D\x84\x9E"};
  harness::ScratchFolder folder;
  for (int run = 0; run < 300; ++run) {
    const std::vector<std::string> &tokens = run % 3 == 0 ? bytes : characters;
    std::string text = run % 5 == 0 ? "\xEF\xBB\xBF" : "";
    // Now and then one larger than a block of the reader.
    const int size = static_cast<int>(random() % (run % 20 < 2 ? 100000 : 400));
    for (int i = 0; i < size; ++i) text += tokens[random() % tokens.size()];
    folder.write("q.dat", text);
    const std::vector<Line> lines = byline(folder.path() + "/q.dat");
    ASSERT_EQ(lines, byblock(folder.path() + "/q.dat", run % 2 == 0)) << run;
  }
}

// A hole is zero bytes of the line it stands in: counted, not read.
TEST(BlockLines, CountAHoleAsTheZeroBytesItHolds) {
  harness::ScratchFolder folder;
  const std::string path = folder.path() + "/q.dat";
  folder.write("q.dat", "Nord;Ost\n" + std::string(600, 'x'));
  ASSERT_EQ(0, truncate(path.c_str(), 64 << 20));
  int fd = open(path.c_str(), O_WRONLY | O_APPEND);
  ASSERT_EQ(6, write(fd, "\n?Ende", 6));
  close(fd);
  const std::vector<Line> lines = byblock(path, true);
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ((64 << 20) - 9, lines[1].length);
  EXPECT_EQ((Line{5, "?Ende"}), lines[2]);
  EXPECT_EQ(byline(path), lines);
}

// Fails every read from the second on.
ssize_t readOnce(int fd, void *into, size_t room, off_t offset) {
  if (offset > 0) {
    errno = EIO;
    return -1;
  }
  return pread(fd, into, room, offset);
}

TEST(BlockLines, TellAReadThatFails) {
  harness::ScratchFolder folder;
  const std::string block = "?Frage\n!a\nNord\n\n";
  std::string bytes = "Nord;Ost\n";
  while (bytes.size() < 2 * kTextChunk) bytes += block;
  folder.write("q.dat", bytes);
  harness::Override<decltype(readfile)> failing(readfile, readOnce);
  const int fd = open((folder.path() + "/q.dat").c_str(), O_RDONLY | O_CLOEXEC);
  auto reader = std::make_unique<Tblocklines>(fd, false);
  char text[kLineBuffer];
  long lines = 0;
  while (reader->skipempty(LONG_MAX), reader->next(text) >= 0) ++lines;
  EXPECT_TRUE(reader->failed());
  // Three lines of a block's four have text: those of the first read alone came.
  const long blocks = static_cast<long>(bytes.size() / block.size());
  EXPECT_LT(lines, 3 * blocks / 2 + 3);
  close(fd);
}

}  // namespace
