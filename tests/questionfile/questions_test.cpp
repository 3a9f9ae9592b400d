// SPDX-License-Identifier: MIT
// The question file's reading: the line reader in text mode, encodings and stand-ins, the class
// list, the question count, the random source, the selection and the loader, and a file
// changed under a run.
#include "src/quiz/questions.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "src/authors/blocklines.h"
#include "src/questionfile/fieldrule.h"
#include "src/questionfile/questionfile.h"
#include "src/quiz/typwahl.h"
#include "tests/harness.h"

namespace {

// A question file opened in text mode, as the quiz opens it.
class QuestionFile {
 public:
  explicit QuestionFile(const std::string &bytes) {
    folder_.write("typwahl.dat", bytes);
    dat_ = openquestionfile("typwahl.dat");
  }
  ~QuestionFile() { closequestionfile(dat_); }
  Tquestionfile *get() const { return dat_; }
  // The whole text as one stream.
  FILE *text() const { return wholetext(dat_); }

 private:
  harness::ScratchFolder folder_;
  Tquestionfile *dat_ = nullptr;
};

struct Line {
  std::string text;
  bool atEnd;
  bool operator==(const Line &o) const { return text == o.text && atEnd == o.atEnd; }
};

std::ostream &operator<<(std::ostream &out, const Line &line) {
  return out << "'" << line.text << "'" << (line.atEnd ? " at end" : "");
}

std::vector<Line> readLines(FILE *dat, int count) {
  std::vector<Line> lines;
  for (int i = 0; i < count; ++i) {
    std::string text = fgetline(dat);
    lines.push_back({text, std::feof(dat) != 0});
  }
  return lines;
}

TEST(Fgetline, ReadsLinesAsTextMode) {
  struct Case {
    const char *what;
    std::string bytes;
    std::vector<Line> lines;
  } cases[] = {
      {"a last line end gives one more empty line at the end",
       "A\nB\n",
       {{"A", false}, {"B", false}, {"", true}}},
      {"a last line without line end reads as if it had one",
       "A\nB",
       {{"A", false}, {"B", false}, {"", true}}},
      {"CR LF ends a line", "?Wie heisst du\r\n!x\r\n", {{"?Wie heisst du", false}, {"!x", false}}},
      {"a CR inside a line is dropped", "Nord\rOst\n", {{"NordOst", false}}},
      {"a CR after the last line end makes no line", "A\n\r", {{"A", false}, {"", true}}},
      {"an empty line is empty", "\n\nX", {{"", false}, {"", false}, {"X", false}}},
      {"Ctrl-Z ends the file",
       "Nord;Ost\n?Frage\x1a!Ja\n",
       {{"Nord;Ost", false}, {"?Frage", false}, {"", true}}},
      {"an empty file is one empty line", "", {{"", false}, {"", true}}},
      {"after the end only empty lines", "A", {{"A", false}, {"", true}, {"", true}}},
  };
  for (const Case &c : cases) {
    QuestionFile file(c.bytes);
    ASSERT_NE(nullptr, file.get()) << c.what;
    EXPECT_EQ(c.lines, readLines(file.text(), static_cast<int>(c.lines.size()))) << c.what;
  }
}

TEST(Fgetline, RewindStartsOverAndCtrlZStillEnds) {
  QuestionFile file("Nord;Ost\n?Frage\x1a!Ja\n");
  readLines(file.text(), 3);
  std::rewind(file.text());
  EXPECT_EQ((std::vector<Line>{{"Nord;Ost", false}, {"?Frage", false}, {"", true}}),
            readLines(file.text(), 3));
}

TEST(Fgetline, LeavesZeroBytesBehindTheText) {
  QuestionFile file("longer line\nab\n");
  fgetline(file.text());
  const char *line = fgetline(file.text());
  EXPECT_STREQ("ab", line);
  EXPECT_EQ('\0', line[3]);
  EXPECT_EQ('\0', line[4]);
}

// What readtextline gave: the length, the bytes it kept and the two zero bytes behind them.
struct Taken {
  long long length;
  std::string text;
  bool operator==(const Taken &o) const { return length == o.length && text == o.text; }
};

std::ostream &operator<<(std::ostream &out, const Taken &taken) {
  return out << taken.length << " '" << taken.text << "'";
}

Taken readTaken(FILE *dat) {
  char text[kLineBuffer];
  std::memset(text, 'x', sizeof text);
  long long length = readtextline(dat, text);
  size_t kept = static_cast<size_t>(std::clamp<long long>(length, 0, kMaxLineLength));
  EXPECT_EQ(std::string(2, '\0'), std::string(text + kept, 2)) << length;
  return {length, std::string(text, kept)};
}

// The lines of a file's text as the rules make them: carriage returns dropped, Ctrl-Z the end,
// a last line without a line end read as if it had one, the kept bytes cut at the limit.
std::vector<Taken> linesByTheRules(const std::string &bytes) {
  std::string text = bytes.substr(0, bytes.find('\x1a'));
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  if (text.empty() || text.back() != '\n') text += '\n';
  std::vector<Taken> lines;
  for (size_t from = 0; from < text.size();) {
    size_t end = text.find('\n', from);
    std::string line = text.substr(from, end - from);
    lines.push_back({static_cast<long long>(line.size()), line.substr(0, kMaxLineLength)});
    from = end + 1;
  }
  lines.push_back({-1, ""});
  return lines;
}

TEST(Readtextline, LinesAtTheLimitsAndAcrossTheChunksReadByTheRules) {
  // Lines of 500 characters and CR LF, so that a carriage return or a line end falls on every
  // side of a chunk's end of the whole text and of a round's stream.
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
      {"around the whole text's chunk", around(kTextChunk)},
      {"around a round's chunk", "?" + around(kRoundChunk)},
  };
  for (const Case &c : cases) {
    QuestionFile file(c.bytes);
    ASSERT_NE(nullptr, file.get()) << c.what;
    const std::vector<Taken> expected = linesByTheRules(c.bytes);
    std::vector<Taken> whole;
    for (size_t n = 0; n < expected.size(); ++n) whole.push_back(readTaken(file.text()));
    EXPECT_EQ(expected, whole) << c.what;
    // The same through a round's stream.
    FILE *round = openlineat(file.get(), 0);
    ASSERT_NE(nullptr, round) << c.what;
    std::vector<Taken> rounds;
    for (size_t n = 0; n < expected.size(); ++n) rounds.push_back(readTaken(round));
    closequestion(file.get());
    EXPECT_EQ(expected, rounds) << c.what;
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

TEST(Readtextline, ALineCutByAReadErrorIsNone) {
  // A round's stream reads its block in one read: a block over two reads, by carriage returns.
  const std::string line = std::string(300, 'a') + std::string(kRoundChunk, '\r') + "b\n";
  const std::string bytes = "K\n?Q\n" + line + line;
  for (size_t cut : {size_t{5}, size_t{6}, size_t{100}, 5 + line.size() - 1, 5 + line.size()}) {
    QuestionFile file(bytes);
    ASSERT_NE(nullptr, file.get());
    ASSERT_FALSE(readasutf8(file.get()));
    readable = cut;
    harness::Override<decltype(readfile)> failing(readfile, readFailingAfter);
    FILE *round = openlineat(file.get(), 2);
    ASSERT_NE(nullptr, round) << cut;
    std::vector<Taken> taken;
    for (int n = 0; n < 4; ++n) taken.push_back(readTaken(round));
    closequestion(file.get());
    std::vector<Taken> expected = {{2, "?Q"}};
    if (cut >= 5 + line.size()) expected.push_back({301, std::string(300, 'a') + "b"});
    expected.resize(4, {-1, ""});
    EXPECT_EQ(expected, taken) << cut;
    EXPECT_TRUE(std::ferror(round)) << cut;
  }
}

TEST(Fgetline, ReadsUtf8AsCp437) {
  QuestionFile file(
      "\xef\xbb\xbf"
      "Äpfel;Öl;Süß\n?Größe €\n");
  EXPECT_EQ((std::vector<Line>{{"\x8epfel;\x99l;S\x81\xe1", false},
                               {"?Gr\x94\xe1"
                                "e \xa8",
                                false}}),
            readLines(file.text(), 2));
}

TEST(Fgetline, StandsInForWhatCp437LacksWithNoMarkOfTheFormat) {
  // A '?' in place of a dash or the euro sign would make a question of a comment or of a class
  // line; look-alikes become their ASCII form, anything else '¿'.
  QuestionFile file("– Kommentar ‐‑‒—―−\n€uro;Süd\n‘a’‚‛ “b”„‟ ‹c› …\n→◙♪○✓\n");
  EXPECT_EQ((std::vector<Line>{{"- Kommentar ------", false},
                               {"\xa8uro;S\x81"
                                "d",
                                false},
                               {"'a''' \"b\"\"\" <c> .", false},
                               {"\xa8\xa8\xa8\xa8\xa8", false}}),
            readLines(file.text(), 4));
}

TEST(Fgetline, ReadsGlyphsOfControlBytesAsThoseBytesUnlessTheyWouldAct) {
  // § and ¶ are CP437's glyphs of 0x15 and 0x14; ◙ ♪ → ○ those of a line feed, a carriage
  // return, Ctrl-Z and a tab, which must not break the line or end the file.
  QuestionFile file("§ 1 ¶ ☺ ⌂\n◙♪→○\nx\n");
  EXPECT_EQ((std::vector<Line>{
                {"\x15 1 \x14 \x01 \x7f", false}, {"\xa8\xa8\xa8\xa8", false}, {"x", false}}),
            readLines(file.text(), 3));
}

TEST(Fgetline, ReadsOtherFilesByteForByte) {
  // Not valid UTF-8: a CP437 file, or Latin-1, is taken as it stands.
  QuestionFile file("\x8epfel;\xc3\n\xef\xbb\xbfX\n");
  EXPECT_EQ((std::vector<Line>{{"\x8epfel;\xc3", false}, {"\xef\xbb\xbfX", false}}),
            readLines(file.text(), 2));
}

TEST(Textmode, TellsUtf8FromOtherText) {
  struct Case {
    std::string bytes;
    bool utf8;
  } cases[] = {
      {"plain ASCII", false},
      {"S\xc3\xbc\xc3\x9f", true},
      {"\x81"
       "ber",
       false},
      {"\xc3", false},
      {"ok \xc3\xbc then \xff", false},
      {"\xe0\x80\x80", false},  // overlong
      {"\xed\xa0\x80", false},  // surrogates, U+D800 to U+DFFF, and what borders them
      {"\xed\xbf\xbf", false},
      {"\xed\x9f\xbf", true},
      {"\xee\x80\x80", true},
      {std::string(40, 'a') + "\xed\xbf\xbf" + std::string(40, 'b'), false},
      {"\xef\xbb\xbf", true},
      {"\xc3\xbc\x1a\xff", true},  // behind Ctrl-Z nothing counts
      // Long runs are checked 16 bytes at a time: sequences across and inside those blocks.
      {std::string(15, 'a') + "\xc3\xbc" + std::string(20, 'b'), true},
      {std::string(15, 'a') + "\xc3" + std::string(20, 'b'), false},
      {std::string(16, 'a') + "\xbc" + std::string(20, 'b'), false},
      {std::string(40, 'a') + "\xc3\xbc\xbc" + std::string(20, 'b'), false},
      {std::string(10, 'a') + "\xc3\xbc\xe2\x82\xac" + std::string(30, 'b'), true},
      {std::string(31, 'a') + "\xe2\x82\xac\xc3\xbc" + std::string(30, 'b'), true},
      {std::string(30, 'a') + "\xc0\x80" + std::string(30, 'b'), false},
      {std::string(30, 'a') + "\xc3\xbc" + std::string(30, 'b') + "\xc3", false},
      // And 64 at a time, where a step's masks carry a lead into the next step.
      {std::string(63, 'a') + "\xc3\xbc" + std::string(100, 'b'), true},
      {std::string(63, 'a') + "\xc3" + std::string(100, 'b'), false},
      {std::string(64, 'a') + "\xbc" + std::string(100, 'b'), false},
      {std::string(100, 'a') + "\xc1\xbc" + std::string(100, 'b'), false},
      {std::string(100, 'a') + "\xf0\x9f\x98\x80\xc3\xbc" + std::string(100, 'b'), true},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.utf8,
              isutf8text(reinterpret_cast<const unsigned char *>(c.bytes.data()), c.bytes.size()))
        << c.bytes;
  }
}

// The start-up pass measures the fields of a class line its own way; the line-by-line check
// must come to the same verdict on the same file, and both to the one expected.
TEST(Textmode, TheStartUpPassJudgesClassLinesAsTheLineByLineCheck) {
  const std::string name79(79, 'n');
  const std::string umlauts79 = std::string(40, 'n') + [] {
    std::string u;
    for (int i = 0; i < 39; ++i) u += "\xc3\xbc";
    return u;
  }();
  std::string names29;
  for (int i = 0; i < 29; ++i) names29 += (i ? ";" : "") + std::string(1 + i % 17, 'a' + i % 26);
  // Each line is judged in a UTF-8 file and in a CP437 one, where two bytes are two letters.
  struct Case {
    const char *what;
    std::string classline;
    bool refusedutf8;
    bool refusedcp437;
    Tfault fault;
  } cases[] = {
      {"plain", "Nord;Ost", false, false, kLineTooLong},
      {"29 names over many blocks", names29, false, false, kLineTooLong},
      {"30 names", names29 + ";z", true, true, kTooManyNames},
      {"a ';' at the end opens no field", names29 + ";", false, false, kLineTooLong},
      {"two in a row: the second begins a field", names29 + ";;", true, true, kTooManyNames},
      {"a ';' first is a field's first character", ";" + names29, false, false, kLineTooLong},
      {"a name of 79", "a;" + name79 + ";b", false, false, kLineTooLong},
      {"a name of 80", "a;" + name79 + "n;b", true, true, kNameTooLong},
      {"a name of 80 last", "a;" + name79 + "n", true, true, kNameTooLong},
      {"79 letters in more bytes", "a;" + umlauts79 + ";b", false, true, kNameTooLong},
      {"80 letters in more bytes", "a;" + umlauts79 + "n;b", true, true, kNameTooLong},
      {"an empty class line", "", false, false, kLineTooLong},
      {"a zero byte ends the fields", std::string("a;b\0;", 5) + name79 + "nn", false, false,
       kLineTooLong},
      {"carriage returns are no characters", "a;\r" + name79 + "\r;b\r", false, false,
       kLineTooLong},
  };
  for (const Case &c : cases) {
    for (bool utf8 : {true, false}) {
      std::string classes = utf8 ? "Nord;S\xc3\xbc"
                                   "d\n"
                                 : "Nord;S\x81"
                                   "d\n";
      QuestionFile file(classes + "?Frage\n!Ja\n" + c.classline + "\n");
      std::string what = std::string(c.what) + (utf8 ? " (UTF-8)" : " (CP437)");
      ASSERT_NE(nullptr, file.get()) << what;
      const Tstartup *scan = &startup(file.get());
      ASSERT_EQ(utf8, readasutf8(file.get())) << what;
      Tfilecheck check;
      ASSERT_TRUE(checklines(file.get(), check)) << what;
      bool refused = utf8 ? c.refusedutf8 : c.refusedcp437;
      EXPECT_EQ(refused, scan->refused) << what;
      EXPECT_EQ(check.failed, scan->refused) << what;
      if (!refused || !scan->refused) continue;
      EXPECT_EQ(c.fault, scan->fault) << what;
      EXPECT_EQ(check.fault, scan->fault) << what;
      EXPECT_EQ(4, scan->faultline) << what;
      EXPECT_EQ(check.faultline, scan->faultline) << what;
    }
  }
}

TEST(QuestionFile, ManyOpenAtOnceEachReadsItsOwn) {
  // A handle's state is its own: no table of open files to run out of.
  harness::ScratchFolder folder;
  std::vector<Tquestionfile *> files;
  for (int f = 0; f < 12; ++f) {
    const std::string name = "quiz" + std::to_string(f) + ".dat";
    folder.write(name, "K\n?Frage " + std::to_string(f) + "\n!Ja\nK\n");
    files.push_back(openquestionfile(name.c_str()));
    ASSERT_NE(nullptr, files.back()) << f;
  }
  for (int f = 0; f < 12; ++f) {
    resetrun();
    setQNR(files[f]);
    ASSERT_EQ(1, QNR) << f;
    const Tquestion q = selectrandomq(files[f]);
    EXPECT_EQ(0, ENDE) << f;
    EXPECT_STREQ(("Frage " + std::to_string(f)).c_str(), q.quest) << f;
    EXPECT_EQ(kFileUnchanged, readingfailure(files[f])) << f;
  }
  for (Tquestionfile *file : files) closequestionfile(file);
}

TEST(QuestionFile, AReadThatFailsIsToldNotEnded) {
  // The reader gives the failure back and the rounds stop; the run decides how to end.
  QuestionFile file("K;L\n?Eins\n!a\nK\n");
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
  EXPECT_EQ(kFileChanged, readingfailure(file.get()));
  selectrandomq(file.get());
  EXPECT_EQ(1, ENDE);
  EXPECT_EQ(kFileChanged, readingfailure(file.get()));
}

TEST(Textmode, RefusesWhatCannotBeRead) {
  harness::ScratchFolder folder;
  EXPECT_EQ(nullptr, openquestionfile("missing.dat"));
  EXPECT_EQ(nullptr, openquestionfile("."));  // a folder opens, but cannot be read
}

TEST(Nextfield, SplitsAtSemicolons) {
  struct Case {
    std::string line;
    std::vector<std::string> fields;
  } cases[] = {
      {"A;;B", {"A", ";B"}}, {"A;B;", {"A", "B"}},
      {"A; B", {"A", " B"}}, {";A", {";A"}},
      {"A;;", {"A", ";"}},   {"", {""}},
      {";", {";"}},          {"Nord;Ost;Sued;West", {"Nord", "Ost", "Sued", "West"}},
  };
  for (const Case &c : cases) {
    char line[64] = {};
    std::strcpy(line, c.line.c_str());
    std::vector<std::string> fields;
    int start = 0;
    int next;
    do {
      int length = nextfield(line, start, &next);
      fields.emplace_back(line + start, length);
      start = next;
    } while (next >= 0);
    EXPECT_EQ(c.fields, fields) << c.line;
  }
}

// The fields of `line` by the rule, as splitfields hands them over, and as findfields finds them
// in a buffer that holds the line and its terminator.
std::vector<std::string> fieldsByTheRule(const std::string &line, int most) {
  std::vector<std::string> fields;
  splitfields(line.c_str(), most,
              [&](const char *field, int length) { fields.emplace_back(field, length); });
  return fields;
}

std::vector<std::string> fieldsFound(const std::string &line, int most) {
  std::vector<char> buffer(line.begin(), line.end());
  buffer.push_back('\0');
  std::vector<Tfield> found(static_cast<size_t>(most));
  int count = findfields(buffer.data(), line.size(), most, found.data());
  std::vector<std::string> fields;
  for (int n = 0; n < count; ++n)
    fields.emplace_back(buffer.data() + found[n].start, found[n].length);
  return fields;
}

TEST(Findfields, FindsWhatTheRuleSplits) {
  std::string names29;
  for (int n = 0; n < 29; ++n) names29 += (n ? ";N" : "N") + std::to_string(n);
  const std::string name79 = std::string(78, 'a') + 'b';
  struct Case {
    const char *what;
    std::string line;
  } cases[] = {
      {"empty", ""},
      {"a ';' alone", ";"},
      {"';;'", ";;"},
      {"ending in ';'", "Nord;Ost;"},
      {"ending in ';;'", "Nord;Ost;;"},
      {"a ';' first", ";Nord;;Ost;;;West"},
      {"29 names", names29},
      {"30 names", names29 + ";N29"},
      {"30 names, the last empty", names29 + ";"},
      {"a ';' at the 79th byte", std::string(78, 'a') + ";" + name79},
      {"a ';' at the 80th byte", name79 + ";" + name79 + "c;d"},
      {"a zero byte ends the line", std::string("Nord;O\0st;West", 14)},
      {"a zero byte after a ';'", std::string("Nord;\0Ost", 9)},
      {"separators on a block's edges", std::string(15, 'a') + ";" + std::string(15, 'b') + ";;"},
      {"a short line", "a;b;;c"},
      {"510 bytes of separators", std::string(510, ';')},
      {"510 bytes, the last a ';'", std::string(509, 'a') + ";"},
  };
  for (const Case &c : cases) {
    for (int most : {1, 2, 29, 30, 48}) {
      EXPECT_EQ(fieldsByTheRule(c.line, most), fieldsFound(c.line, most)) << c.what << ", " << most;
    }
  }
}

TEST(Findfields, FindsWhatTheRuleSplitsInRandomLines) {
  std::srand(4711);
  const char alphabet[] = {';', ';', ';', 'a', 'b', '\0', ' '};
  for (int trial = 0; trial < 20000; ++trial) {
    std::string line(static_cast<size_t>(std::rand() % 520), 'a');
    // Mostly separators and letters, now and then a zero byte.
    const int kinds = trial % 4 == 0 ? 7 : 5;
    for (char &byte : line) byte = alphabet[std::rand() % kinds];
    const int most = 1 + std::rand() % 48;
    ASSERT_EQ(fieldsByTheRule(line, most), fieldsFound(line, most)) << trial;
  }
}

std::vector<std::string> loadedClasses(const std::string &bytes) {
  QuestionFile file(bytes);
  resetrun();
  readclasses(file.get(), liste);
  std::vector<std::string> names;
  for (int i = 0; i < CNR; ++i) names.push_back(liste[i].klasse);
  EXPECT_STREQ("Anzahl Fragen", liste[CNR].klasse);
  EXPECT_EQ('\0', liste[CNR + 1].klasse[0]);
  return names;
}

TEST(Readclasses, LoadsTheClassLineSorted) {
  struct Case {
    std::string line;
    std::vector<std::string> classes;
  } cases[] = {
      {"West;Nord;Ost\n?F\n", {"Nord", "Ost", "West"}},
      {"West;\n", {"West"}},
      {"West;;Nord\n", {";Nord", "West"}},
      {";West\n", {";West"}},
      {";\n", {";"}},
      {"West; Nord\n", {" Nord", "West"}},
      {"\n?F\n", {""}},
      {"Abcdefghijklmnopqrstuvwxy;B\n", {"Abcdefghijklmnopqrs", "B"}},
      {"S\xc3\xbc"
       "d;Nord\n",
       {"Nord",
        "S\x81"
        "d"}},
  };
  for (const Case &c : cases) EXPECT_EQ(c.classes, loadedClasses(c.line)) << c.line;
}

TEST(Readclasses, TheSameQuizInCp437AndUtf8LoadsAlike) {
  const std::vector<std::string> expected = {"Macher", "Z\x94gerer", "\x8esthet"};
  EXPECT_EQ(expected, loadedClasses("Z\x94gerer;\x8esthet;Macher\n?Frage\n!A\nMacher\n"));
  EXPECT_EQ(expected, loadedClasses("Zögerer;Ästhet;Macher\n?Frage\n!A\nMacher\n"));
}

int countQuestions(const std::string &bytes) {
  QuestionFile file(bytes);
  resetrun();
  std::fill(std::begin(fragen), std::end(fragen), 1);
  setQNR(file.get());
  for (int n = 0; n < QNR; ++n) EXPECT_EQ(0, fragen[n]);
  return QNR;
}

TEST(SetQNR, CountsEveryLineThatBeginsWithAQuestionMark) {
  EXPECT_EQ(0, countQuestions("A;B\n"));
  EXPECT_EQ(0, countQuestions(""));
  EXPECT_EQ(3, countQuestions("A\n?1\n!a\nA\n\n?2\n!a\n?A\n\n"));  // a class line '?A' too
  EXPECT_EQ(2, countQuestions("?A;B\n?1\n!a\nA\n"));               // and the class line at the top
  EXPECT_EQ(1, countQuestions("A\n?1"));                           // a last line without line end
  EXPECT_EQ(1, countQuestions("\xef\xbb\xbf?K\n!a\nK\n"));  // line 1 behind a byte-order mark
  EXPECT_EQ(1, countQuestions("\r\n?x\x1a\n?y\n"));         // Ctrl-Z ends the file
}

// Seeds the random source from a clock that reads `seconds`, the real clock back afterwards.
void seedwith(time_t seconds) {
  static time_t fixed;
  fixed = seconds;
  harness::Override<decltype(readclock)> clock(readclock, [] { return fixed; });
  randomize();
}

TEST(Random, FollowsTheGenerator) {
  // The values of the generator worked out by hand; random(32768) is the draw itself.
  struct Case {
    time_t seed;
    int n;
    std::vector<int> values;
  } cases[] = {
      {1, 32768, {346, 130, 10982, 1090}},
      {1, 10, {0, 0, 3, 0}},
      // The first state of seed 0 is 1, whose draw is 0; the draws of seed 1 follow.
      {0, 32768, {0, 346, 130, 10982}},
      {4711, 1000, {787, 5, 159, 213, 61, 784}},
      {4711, 20, {15, 0, 3, 4, 1, 15}},
      {0x12340001, 32768, {346, 130}},  // only the low 16 bits seed
      {4711, 0, {0, 0}},
  };
  for (const Case &c : cases) {
    seedwith(c.seed);
    std::vector<int> values;
    for (size_t i = 0; i < c.values.size(); ++i) values.push_back(random(c.n));
    EXPECT_EQ(c.values, values) << c.seed << " " << c.n;
  }
}

// Selection against a file of `bytes`, its questions counted, seeded with `seed`.
class Selection : public ::testing::Test {
 protected:
  void load(const std::string &bytes, time_t seed) {
    file_.reset();  // its folder goes before the next one is made
    file_ = std::make_unique<QuestionFile>(bytes);
    resetrun();
    setQNR(file_->get());
    seedwith(seed);
  }
  Tquestion select() { return selectrandomq(file_->get()); }

  std::unique_ptr<QuestionFile> file_;
};

TEST_F(Selection, SeedZeroWithTwoQuestionsTakesZeroThenScansToOne) {
  load("K\n?Q0\n!a\nK\n\n?Q1\n!b\nK\n", 0);
  EXPECT_STREQ("Q0", select().quest);
  EXPECT_EQ(0, ENDE);
  EXPECT_STREQ("Q1", select().quest);
  EXPECT_EQ(0, ENDE);
  select();
  EXPECT_EQ(1, ENDE);
}

TEST_F(Selection, FindsTheLastUnaskedQuestion) {
  std::string bytes = "K\n";
  for (int n = 0; n < 20; ++n) bytes += "?Q" + std::to_string(n) + "\n!a\nK\n\n";
  for (time_t seed : {0, 1, 7, 4711}) {
    load(bytes, seed);
    for (int n = 0; n < 20; ++n) fragen[n] = n == 17 ? 0 : 1;
    EXPECT_STREQ("Q17", select().quest) << seed;
    EXPECT_EQ(1, fragen[17]);
    select();
    EXPECT_EQ(1, ENDE) << seed;
  }
}

TEST_F(Selection, AfterSixDrawsTakesTheLowestUnaskedQuestionWhateverTheSixthHit) {
  // 20 questions, only 0 and 17 unasked. The draws of random(20) by seed, worked out by hand:
  // 15 hits 17 with its fifth draw (3 18 19 16 17); 25 hits 17 only with its sixth
  // (5 16 5 15 1 17); 5 hits neither in six (1 19 13 16 12 13).
  std::string bytes = "K\n";
  for (int n = 0; n < 20; ++n) bytes += "?Q" + std::to_string(n) + "\n!a\nK\n\n";
  struct Case {
    time_t seed;
    const char *question;
  } cases[] = {{15, "Q17"}, {25, "Q0"}, {5, "Q0"}};
  for (const Case &c : cases) {
    load(bytes, c.seed);
    for (int n = 0; n < 20; ++n) fragen[n] = n == 0 || n == 17 ? 0 : 1;
    EXPECT_STREQ(c.question, select().quest) << c.seed;
    EXPECT_EQ(0, ENDE) << c.seed;
  }
}

TEST_F(Selection, WithoutQuestionsEndsAtOnce) {
  load("K\nno questions here\n", 3);
  select();
  EXPECT_EQ(1, ENDE);
}

TEST_F(Selection, LoadsAnswersAndTheirClasses) {
  load("K\n?Wie?\n!Ja\nSued;Sued\n!\n\n!Nein\nA;;B;\n", 0);
  Tquestion q = select();
  EXPECT_STREQ("Wie?", q.quest);
  EXPECT_STREQ("Ja", q.answer[0].answ);
  EXPECT_STREQ("Sued", q.answer[0].modclass[0].name);
  EXPECT_STREQ("Sued", q.answer[0].modclass[1].name);
  EXPECT_STREQ("", q.answer[0].modclass[2].name);
  // The answer with an empty text ends the list for the dialogue, as an answer slot would.
  EXPECT_STREQ("", q.answer[1].answ);
  EXPECT_STREQ("", q.answer[1].modclass[0].name);
  EXPECT_STREQ("Nein", q.answer[2].answ);
  EXPECT_STREQ("A", q.answer[2].modclass[0].name);
  EXPECT_STREQ(";B", q.answer[2].modclass[1].name);
  EXPECT_STREQ("", q.answer[2].modclass[2].name);
  EXPECT_STREQ("", q.answer[3].answ);
}

TEST_F(Selection, LoadsAll29NamesUnderAnAnswer) {
  std::string names;
  for (int i = 1; i <= 29; ++i) names += (i > 1 ? ";N" : "N") + std::to_string(i);
  load("K\n?Q\n!a\n" + names + "\n", 0);
  Tquestion q = select();
  EXPECT_STREQ("N1", q.answer[0].modclass[0].name);
  EXPECT_STREQ("N29", q.answer[0].modclass[28].name);
  EXPECT_STREQ("", q.answer[0].modclass[29].name);
}

// A line in a block that is no answer passes its slot over, and that slot ends the answers,
// whatever an earlier round left in the same record.
TEST_F(Selection, ASlotPassedOverReadsAsEmpty) {
  load("K\n?Q0\n!a\nK\n!b\nK\n\n?Q1\n!c\nK\nstray\n!d\nK\n", 0);
  const char *expected[][3] = {{"a", "b", ""}, {"c", "", "d"}};
  for (const auto &answers : expected) {
    Tquestion q = select();
    for (int k = 0; k < 3; ++k) EXPECT_STREQ(answers[k], q.answer[k].answ) << q.quest << k;
  }
}

TEST_F(Selection, LoadsNamesAsTheRuleSplitsThem) {
  // Names about the lengths where copying changes its way, the limits of a name and of a line.
  std::string names29;
  for (int n = 0; n < 29; ++n) names29 += (n ? ";N" : "N") + std::to_string(n);
  std::string long30;
  for (int n = 0; n < 30; ++n) long30 += (n ? ";" : "") + std::string(15 + n, 'a' + n % 26);
  const std::string lines[] = {
      names29,
      names29 + ";N29",
      "Nord;",
      "Nord;;",
      "",
      ";",
      std::string(79, 'a') + ";" + std::string(80, 'b') + ";" + std::string(81, 'c'),
      std::string(31, 'a') + ";" + std::string(32, 'b') + ";" + std::string(33, 'c'),
      std::string(508, 'a') + ";b",
      std::string(480, 'a') + ";" + std::string(29, 'b'),
      std::string(470, 'a') + ";" + std::string(39, 'b'),
      std::string(600, 'a') + ";b",
      std::string(509, 'a') + ";" + std::string(10, 'b'),
      std::string("N\0rd;Ost", 8),
      long30,
  };
  for (const std::string &names : lines) {
    load("K\n?Q\n!a\n" + names + "\n!b\n" + names + "\n", 0);
    const std::string kept = names.substr(0, kMaxLineLength);
    std::vector<std::string> expected;
    splitfields(kept.c_str(), kMaxNamesPerAnswer, [&](const char *field, int length) {
      expected.emplace_back(field, std::min(length, kMaxNameLength));
    });
    const Tquestion q = select();
    for (int k = 0; k < 2; ++k) {
      std::vector<std::string> loaded;
      for (int n = 0; q.answer[k].modclass[n].name[0] != '\0'; ++n) {
        loaded.push_back(q.answer[k].modclass[n].name);
      }
      // An empty name ends the list; a line of one empty field loads none.
      if (expected.size() == 1 && expected[0].empty()) {
        EXPECT_TRUE(loaded.empty()) << names;
      } else {
        EXPECT_EQ(expected, loaded) << names;
      }
    }
  }
}

TEST_F(Selection, SevenAnswersUseSlotsZeroToSix) {
  std::string bytes = "K\n?Q\n";
  for (int a = 1; a <= 7; ++a) bytes += "!A" + std::to_string(a) + "\nK\n";
  load(bytes, 0);  // the block ends with the file
  Tquestion q = select();
  EXPECT_STREQ("A1", q.answer[0].answ);
  EXPECT_STREQ("A7", q.answer[6].answ);
  EXPECT_STREQ("", q.answer[7].answ);
}

TEST_F(Selection, QuestionNumbersCountClassLinesThatBeginWithAQuestionMark) {
  load("K\n?Q0\n!a\n?Q1\n!b\nK\n\n", 0);
  Tquestion q0 = select();
  EXPECT_STREQ("Q0", q0.quest);
  EXPECT_STREQ("?Q1", q0.answer[0].modclass[0].name);
  EXPECT_STREQ("b", q0.answer[1].answ);
  EXPECT_STREQ("Q1", select().quest);
}

TEST_F(Selection, ABlockAtTheFilesEndLoadsAlikeWithAndWithoutTheLastLineEnd) {
  struct Case {
    const char *what;
    std::string bytes;
    std::vector<std::string> answers;
    std::string lastNames;
  } cases[] = {
      {"answer and class line", "K\n?F\n!a\nK\n!b\nL;M", {"a", "b"}, "L"},
      {"the same with a line end", "K\n?F\n!a\nK\n!b\nL;M\n", {"a", "b"}, "L"},
      {"an answer on the last line credits nothing", "K\n?F\n!a\nK\n!b", {"a", "b"}, ""},
      {"the same with a line end", "K\n?F\n!a\nK\n!b\n", {"a", "b"}, ""},
      {"CR LF, then only a CR", "K\r\n?F\r\n!a\r\nK\r\n!b\r\nL\r", {"a", "b"}, "L"},
      {"behind Ctrl-Z nothing", "K\n?F\n!a\nK\n!b\x1a\n!c\nK\n", {"a", "b"}, ""},
  };
  for (const Case &c : cases) {
    load(c.bytes, 0);
    Tquestion q = select();
    EXPECT_STREQ("F", q.quest) << c.what;
    std::vector<std::string> answers;
    for (int k = 0; q.answer[k].answ[0] != '\0'; ++k) answers.push_back(q.answer[k].answ);
    EXPECT_EQ(c.answers, answers) << c.what;
    EXPECT_EQ(c.lastNames, q.answer[answers.size() - 1].modclass[0].name) << c.what;
    EXPECT_STREQ("", q.answer[answers.size()].modclass[0].name) << c.what;
  }
}

TEST_F(Selection, ReadsEachQuestionWhereTheStartUpFoundIt) {
  // Behind a byte-order mark line 1 is a question in UTF-8; CR LF and a long run of empty
  // lines move the later ones; each round reads only its own block.
  std::string bytes = "\xef\xbb\xbf?K\xc3\xa4\r\n!a\r\nK\r\n" + std::string(300000, '\n') +
                      "?Zwei\r\n!b\r\nK\r\n\r\r\n?Drei\n!c\nK";
  load(bytes, 0);
  std::vector<std::string> seen;
  for (int round = 0; round < 3; ++round) {
    Tquestion q = select();
    seen.push_back(std::string(q.quest) + "/" + q.answer[0].answ + "/" + q.answer[1].answ);
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ((std::vector<std::string>{"Drei/c/", "K\x84/a/", "Zwei/b/"}), seen);
}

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
  } cases[] = {{"CP437", "a", kRoundChunk}, {"UTF-8", "\xc3\xa4", kRoundRawChunk}};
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

// Counts the calls through the seams of the file's status and bytes.
int statCalls = 0;
int readCalls = 0;

int countedStat(int fd, struct stat *status) {
  ++statCalls;
  return fstat(fd, status);
}

ssize_t countedRead(int fd, void *into, size_t room, off_t offset) {
  ++readCalls;
  return pread(fd, into, room, offset);
}

TEST(ChangedFile, ARoundAsksForTheFilesStatusOnceAndReadsALegalBlockAtOnce) {
  // Blocks of the largest legal size: a question line of 510 characters, seven answers of 254
  // and class lines of 510; in UTF-8 of two bytes a letter, and with CR LF line ends.
  struct Case {
    const char *what;
    std::string letter;
    const char *end;
  } cases[] = {{"ASCII", "a", "\n"}, {"CR LF", "a", "\r\n"}, {"UTF-8", "\xc3\xa4", "\n"}};
  for (const Case &c : cases) {
    auto text = [&c](size_t letters) {
      std::string t;
      for (size_t i = 0; i < letters; ++i) t += c.letter;
      return t;
    };
    std::string names;
    for (int n = 0; n < 6; ++n) names += text(79) + ";";
    names += text(30);
    std::string quiz = "K;L" + std::string(c.end);
    for (int q = 0; q < 2; ++q) {
      quiz += "?" + std::to_string(q) + text(508) + c.end;
      for (int a = 0; a < 7; ++a) quiz += "!" + text(254) + c.end + names + c.end;
      quiz += c.end;
    }
    QuestionFile file(quiz);
    ASSERT_NE(nullptr, file.get()) << c.what;
    ASSERT_FALSE(startup(file.get()).refused) << c.what;
    resetrun();
    setQNR(file.get());
    ASSERT_EQ(2, QNR) << c.what;
    harness::Override<decltype(statfile)> stats(statfile, countedStat);
    harness::Override<decltype(readfile)> reads(readfile, countedRead);
    for (int round = 0; round < 2; ++round) {
      statCalls = readCalls = 0;
      const Tquestion q = selectrandomq(file.get());
      EXPECT_EQ(0, ENDE) << c.what;
      EXPECT_EQ(509u, std::strlen(q.quest)) << c.what;
      EXPECT_EQ(254u, std::strlen(q.answer[6].answ)) << c.what;
      EXPECT_EQ(1, statCalls) << c.what << ", round " << round;
      EXPECT_EQ(1, readCalls) << c.what << ", round " << round;
    }
    EXPECT_EQ(kFileUnchanged, readingfailure(file.get())) << c.what;
  }
}

bool questionFileOpen() {
  for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    auto target = std::filesystem::read_symlink(entry.path(), error);
    if (!error && target.filename() == "typwahl.dat") return true;
  }
  return false;
}

TEST(Run, ClosesTheQuestionFileWhetherItPlaysOrIsRefused) {
  for (const std::string &bytes : {std::string("K\n?F\n"), std::string("K\n?F\n!a\nK\n")}) {
    harness::ScratchFolder folder;
    folder.write("typwahl.dat", bytes);
    harness::ScriptFrontend frontend(harness::keys("1"));
    harness::runQuiz(frontend, 0);
    EXPECT_FALSE(questionFileOpen()) << bytes;
  }
}

}  // namespace

// The question file is only ever read: a mode that would write it is refused as an open
// failure, not taken for "rt".
TEST(OpenFile, ReadsInTextModeAndRefusesAModeThatWouldWrite) {
  Tquestionfile *dat = openfile(TYPWAHL_SAMPLE, "rt");
  ASSERT_NE(nullptr, dat);
  closefile(dat);
  for (const char *mode : {"w", "r+", "a"}) {
    EXPECT_EXIT(openfile(TYPWAHL_SAMPLE, mode), testing::ExitedWithCode(1), "") << mode;
  }
}
