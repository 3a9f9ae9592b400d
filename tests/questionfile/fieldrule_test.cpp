// SPDX-License-Identifier: MIT
// The field rule: how a class line splits, and the start-up pass's verdict on class lines in
// both encodings, held against the check fed the model's lines one by one.
#include "src/questionfile/fieldrule.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "src/questionfile/linerules.h"
#include "src/questionfile/questionfile.h"
#include "tests/questionfile/textlines.h"

namespace {

TEST(Splitfields, SplitsAtSemicolons) {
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
    const int count = splitfields(
        line, INT_MAX, [&](const char *field, int length) { fields.emplace_back(field, length); });
    EXPECT_EQ(c.fields, fields) << c.line;
    EXPECT_EQ(static_cast<int>(c.fields.size()), count) << c.line;
  }
}

TEST(Measurefields, CountsFieldsAndTheLongestInCharacters) {
  struct Case {
    std::string text;
    bool utf8;
    int fields;
    int longest;
  } cases[] = {
      {"Nord;S\xc3\xbc\xc3\xbc"
       "d",
       true, 2, 4},
      {"Nord;S\xc3\xbc\xc3\xbc"
       "d",
       false, 2, 6},
      {"\xc3\xbc;\xc3\xbc\xc3\xbc", true, 2, 2},   // a field's first character may be a sequence
      {std::string("a;b\0;ccc", 8), false, 2, 1},  // a zero byte ends the line
      {"", false, 1, 0},
  };
  for (const Case &c : cases) {
    Tcheckedline line = {};
    const std::string text = c.text + std::string(3, '\0');
    measurefields(text.c_str(), c.utf8, line);
    EXPECT_EQ(c.fields, line.fields) << c.text;
    EXPECT_EQ(c.longest, line.longestfield) << c.text;
  }
}

// The start-up pass measures the fields of a class line from the file's bytes in both
// encodings; the check fed the text's lines must come to the same verdict, and both to the one
// expected.
TEST(StartUpPass, JudgesClassLinesAsTheCheckFedLineByLine) {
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
      {"29 names", names29, false, false, kLineTooLong},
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
      const std::string classes = utf8 ? "Nord;S\xc3\xbc"
                                         "d\n"
                                       : "Nord;S\x81"
                                         "d\n";
      const std::string bytes = classes + "?Frage\n!Ja\n" + c.classline + "\n";
      textlines::QuestionFile file(bytes);
      const std::string what = std::string(c.what) + (utf8 ? " (UTF-8)" : " (CP437)");
      ASSERT_EQ(utf8, readasutf8(file.get())) << what;
      Tfilecheck check;
      textlines::checkLines(textlines::linesOf(textlines::textOf(bytes, utf8)), check);
      const bool refused = utf8 ? c.refusedutf8 : c.refusedcp437;
      const Treadresult &result = readresult(file.get());
      EXPECT_EQ(refused, result.what == kRefused) << what;
      EXPECT_EQ(check.failed, result.what == kRefused) << what;
      if (!refused || result.what != kRefused) continue;
      EXPECT_EQ(c.fault, result.fault) << what;
      EXPECT_EQ(check.fault, result.fault) << what;
      EXPECT_EQ(4, result.line) << what;
      EXPECT_EQ(check.faultline, result.line) << what;
    }
  }
}

}  // namespace
