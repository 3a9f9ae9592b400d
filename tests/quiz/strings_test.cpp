// SPDX-License-Identifier: MIT
// The string functions and putstring, the latter on the screen model from given cursor
// positions.
#include "src/quiz/strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "tests/harness.h"

namespace {

TEST(Strcompare, AsksWhetherTheSecondBeginsWithTheFirst) {
  struct Case {
    const char *s, *d;
    int expected;
  } cases[] = {
      {"", "West", TRUE},
      {"West", "", FALSE},
      {"Anzahl", "Anzahl Fragen", TRUE},
      {"Nord", "Nordost", TRUE},
      {"Nordost", "Nord", FALSE},
      {"West", "West", TRUE},
      {"west", "West", FALSE},
      {"", "", TRUE},
  };
  for (const Case &c : cases) EXPECT_EQ(c.expected, strcompare(c.s, c.d)) << c.s << " / " << c.d;
}

TEST(Strcompare, NeverLooksBehindTheShorterName) {
  char nord[20] = "Nord";
  std::memcpy(nord + 5, "ost", 3);  // stale bytes behind the terminator
  EXPECT_EQ(FALSE, strcompare("Nordost", nord));
}

TEST(Einskleinerzwei, OrdersNamesWithoutCaseByByteValue) {
  struct Case {
    std::string e, z;
    int expected;
  } cases[] = {
      {"west", "West", FALSE},
      {"West", "west", FALSE},
      {"Nord", "Nordost", TRUE},
      {"Nordost", "Nord", FALSE},
      {"Zeder",
       "\x8e"
       "pfel",
       TRUE},
      {"\x8e"
       "pfel",
       "Zeder", FALSE},
      {"\xff"
       "x",
       "Aal", TRUE},
      {"\xff"
       "x",
       "", TRUE},
      {"Aal",
       "\xff"
       "x",
       FALSE},
      {"zebra", "_a", TRUE},
      {"_a", "\x8e", TRUE},
      {"Ost", "nord", FALSE},
      {"nord", "Ost", TRUE},
      {" Nord", "Nord", TRUE},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.expected, einskleinerzwei(c.e.c_str(), c.z.c_str())) << c.e << " < " << c.z;
  }
}

TEST(Einskleinerzweii, IsGreaterThan) {
  EXPECT_EQ(TRUE, einskleinerzweii(2, 1));
  EXPECT_EQ(FALSE, einskleinerzweii(1, 1));
  EXPECT_EQ(FALSE, einskleinerzweii(-1, 0));
  EXPECT_EQ(TRUE, einskleinerzweii(0, -1));
}

TEST(Strcopyp, StopCharacterCopyDropsTheMarker) {
  LONGSTRING d;
  strcopyp("?Wie heisst du", d, 1, '\n');
  EXPECT_STREQ("Wie heisst du", d);
  strcopyp("!", d, 1, '\n');
  EXPECT_STREQ("", d);
}

TEST(Strcopyp, FixedLengthCopyMovesTheWholeField) {
  char field[20];
  std::memset(field, 'x', sizeof field);
  std::memcpy(field, "Sued", 5);
  char d[20];
  std::memset(d, '-', sizeof d);
  strcopyp(field, d, 0, 19);
  EXPECT_STREQ("Sued", d);
  EXPECT_EQ(0, std::memcmp(d, field, 19));  // the terminator and the bytes behind it too
  EXPECT_EQ('\0', d[19]);

  char longName[] = "Abcdefghijklmnopqrstuvwxy";  // 25 characters
  strcopyp(longName, d, 0, 19);
  EXPECT_STREQ("Abcdefghijklmnopqrs", d);
}

TEST(Strlength, CountsUpToTheTerminator) {
  EXPECT_EQ(0, strlength(""));
  EXPECT_EQ(4, strlength("Nord"));
  EXPECT_EQ(2, strlength("\x84\x94"));
}

// Words of 1 to 13 letters, each of a letter of its own, to the length of the longest question.
std::string questionOfWords() {
  std::string text;
  for (int i = 0; text.size() < 500; ++i) {
    text += std::string(1 + i * 5 % 13, static_cast<char>('a' + i % 26)) + " ";
  }
  text.resize(510);
  return text;
}

// putstring on the screen model, from a given cursor position.
class Putstring : public ::testing::Test {
 protected:
  void SetUp() override { console::attach(&frontend); }
  void TearDown() override { console::detach(); }

  void print(const std::string &text, int column, int row, int minx = 2, int maxx = 79) {
    console::moveTo(column, row);
    putstring(text.c_str(), minx, maxx);
  }

  // Marks cells that the text under test must overwrite, so that a blank it writes shows.
  void fill(int column, int row, int count, char mark = '#') {
    console::moveTo(column, row);
    console::put(std::string(count, mark).c_str());
  }

  std::string row(int r) { return harness::rowText(console::screen(), r); }
  int column() { return console::column(); }
  int rowNow() { return console::row(); }

  // A text printed on a marked screen, and the rows and the cursor it leaves.
  struct Layout {
    const char *what;
    std::string text;
    int column, row, minx, maxx;
    std::vector<std::pair<int, std::string>> rows;  // the rest keep their marks
    int endColumn, endRow;
  };

  void expectLayout(const Layout &c) {
    // Rows 1 to 24 are marked with dots, so that every blank written shows; row 25 stays blank,
    // as marking its last cell would scroll.
    console::clear();
    for (int r = 1; r < console::Screen::kRows; ++r) fill(1, r, console::Screen::kColumns, '.');
    print(c.text, c.column, c.row, c.minx, c.maxx);
    for (int r = 1; r <= console::Screen::kRows; ++r) {
      std::string expected;
      for (const auto &[number, cells] : c.rows) {
        if (number == r) expected = cells;
      }
      EXPECT_EQ(expected, written(r)) << c.what << ", row " << r;
    }
    EXPECT_EQ(c.endColumn, column()) << c.what;
    EXPECT_EQ(c.endRow, rowNow()) << c.what;
  }

  // The row's bytes up to the last that is not its mark.
  std::string written(int r) {
    const char mark = r < console::Screen::kRows ? '.' : ' ';
    const unsigned char *cells = console::screen().cells(r);
    std::string bytes(cells, cells + console::Screen::kColumns);
    return bytes.substr(0, bytes.find_last_not_of(mark) + 1);
  }

  harness::ScriptFrontend frontend{{}};
};

TEST_F(Putstring, PrintsWordsEachFollowedByABlankThenALineEnd) {
  fill(1, 2, 16);
  print("Wie heisst du", 2, 2);
  EXPECT_EQ("#Wie heisst du #", row(2));  // the blank behind the last word too
  EXPECT_EQ(1, column());
  EXPECT_EQ(3, rowNow());
}

TEST_F(Putstring, KeepsAWordThatFitsTheRoomExactly) {
  // From column 70 the room is 79 - 70 = 9.
  fill(70, 1, 11);
  print("123456789 x", 70, 1, 5);
  EXPECT_EQ(std::string(69, ' ') + "123456789 #", row(1));  // its blank lands in column 79
  EXPECT_EQ("    x", row(2));  // the cursor stood in column 80: no room at all
}

TEST_F(Putstring, MovesAWordOneLongerThanTheRoom) {
  print("1234567890", 70, 1, 5);
  EXPECT_EQ("", row(1));
  EXPECT_EQ("    1234567890", row(2));
  EXPECT_EQ(3, rowNow());
}

TEST_F(Putstring, TakesTheSecondOfTwoBlanksIntoTheNextWord) {
  print("a  b", 1, 1);
  EXPECT_EQ("a  b", row(1));
  EXPECT_EQ(1, column());
  EXPECT_EQ(2, rowNow());
  fill(1, 5, 6);
  console::moveTo(1, 5);
  putstring("a  b", 2, 79);
  // The words are 'a' and ' b', each with its blank: five columns written.
  EXPECT_EQ("a  b #", row(5));
}

TEST_F(Putstring, EmptyTextAndTrailingBlankPrintTheEmptyLastWord) {
  console::moveTo(1, 1);
  console::put("#####");
  console::moveTo(1, 1);
  putstring("", 2, 79);
  EXPECT_EQ(" ####", row(1));
  EXPECT_EQ(2, rowNow());

  console::moveTo(1, 3);
  console::put("########");
  console::moveTo(1, 3);
  putstring("Wie ", 2, 79);
  EXPECT_EQ("Wie  ###", row(3));  // 'Wie', its blank, the empty word's blank
}

TEST_F(Putstring, ShowsAWordLongerThan79CharactersWhole) {
  std::string word(100, 'w');
  print("ab " + word + " cd", 2, 2, 5);
  EXPECT_EQ(" ab", row(2));
  EXPECT_EQ("    " + std::string(76, 'w'), row(3));
  EXPECT_EQ(std::string(24, 'w') + " cd", row(4));
}

TEST_F(Putstring, GoesOnWithALongWordsRestWhereItsFirstPieceEnded) {
  // 79 characters, then a rest of 78 that does not fit the room behind the first piece: the
  // rest follows on, it is not moved to a row of its own.
  std::string word(157, 'w');
  print("ab " + word + " cd", 2, 2, 5);
  EXPECT_EQ("    " + std::string(76, 'w'), row(3));
  EXPECT_EQ(std::string(80, 'w'), row(4));
  EXPECT_EQ("w cd", row(5));
}

TEST_F(Putstring, OnTheLastRowTheMoveIsIgnoredAndTheRowWraps) {
  // The blank behind the first word lands in column 80 and scrolls; so does the line end.
  print("abcdefghij klmnopqrst", 70, 25, 5);
  EXPECT_EQ(std::string(69, ' ') + "abcdefghij", row(23));
  EXPECT_EQ("klmnopqrst", row(24));
  EXPECT_EQ("", row(25));
}

TEST_F(Putstring, ATabCountsWhereItTakesTheCursor) {
  // The tab takes 'x' on to column 9, so the blank behind the first word lands in column 19 and
  // leaves no room for 'zzzzz' below the right limit 20; counted as one column it would.
  print("x\tyyyyyyyyyy zzzzz", 1, 1, 1, 20);
  EXPECT_EQ("x       yyyyyyyyyy", row(1));
  EXPECT_EQ("zzzzz", row(2));
}

TEST_F(Putstring, WrapsAsWordByWordAtTheEdgesOfTheRoom) {
  // The blanks at and around the point where a row's room ends, with the limits and the
  // cursor where the row is decided differently.
  const Layout cases[] = {
      {"blanks at 16-byte boundaries and at 63 and 64",
       std::string(15, 'a') + " " + std::string(15, 'b') + " " + std::string(15, 'c') + " " +
           std::string(15, 'd') + "  " + std::string(14, 'e') + " " + std::string(15, 'f') + " g",
       1,
       1,
       3,
       79,
       {{1, std::string(15, 'a') + " " + std::string(15, 'b') + " " + std::string(15, 'c') + " " +
                std::string(15, 'd') + " "},
        {2, ".. " + std::string(14, 'e') + " " + std::string(15, 'f') + " g "}},
       1,
       3},
      {"a blank at byte 79 as the row ends",
       std::string(78, 'a') + " b" + " " + std::string(16, 'c') + " " + std::string(64, 'd') + " e",
       1,
       1,
       1,
       79,
       {{1, std::string(78, 'a') + " "},
        {2, "b " + std::string(16, 'c') + " "},
        {3, std::string(64, 'd') + " e "}},
       1,
       4},
      {"words that end at the right limit",
       std::string(19, 'a') + " " + std::string(19, 'b') + " " + std::string(19, 'c'),
       1,
       1,
       1,
       20,
       {{1, std::string(19, 'a') + " "},
        {2, std::string(19, 'b') + " "},
        {3, std::string(19, 'c') + " "}},
       1,
       4},
      {"one blank at the limit",
       "aaaaaaaaa bb",
       1,
       1,
       1,
       11,
       {{1, std::string(9, 'a') + " "}, {2, "bb "}},
       1,
       3},
      {"two blanks at the limit",
       "aaaaaaaaa  bb",
       1,
       1,
       1,
       11,
       {{1, std::string(9, 'a') + " "}, {2, " bb "}},
       1,
       3},
      {"three blanks at the limit",
       "aaaaaaaaa   bb",
       1,
       1,
       1,
       11,
       {{1, std::string(9, 'a') + " "}, {2, "  bb "}},
       1,
       3},
      {"four blanks at the limit",
       "aaaaaaaaa    bb",
       1,
       1,
       1,
       11,
       {{1, std::string(9, 'a') + " "}, {2, "   bb "}},
       1,
       3},
      {"a run of blanks over the limit",
       "aaaaaaa      bb",
       1,
       1,
       1,
       11,
       {{1, std::string(7, 'a') + "   "}, {2, "   bb "}},
       1,
       3},
      {"leading blanks", "  a b", 1, 1, 1, 79, {{1, "  a b "}}, 1, 2},
      {"leading blanks over the limit",
       "       aaaa",
       1,
       1,
       1,
       4,
       {{1, "    "}, {2, "  "}, {3, " aaaa "}},
       1,
       4},
      {"a word that begins with a blank is moved whole",
       "aaaaaaaaa  bb cc",
       1,
       1,
       4,
       10,
       {{1, std::string(9, 'a') + " "}, {2, "... bb cc "}},
       1,
       3},
      {"a blank in column 80 wraps to column 1",
       std::string(79, 'a') + " bb",
       1,
       1,
       5,
       80,
       {{1, std::string(79, 'a') + " "}, {2, "bb "}},
       1,
       3},
      {"a right limit beyond the row",
       std::string(20, 'a') + " " + std::string(30, 'b') + " c " + std::string(75, 'd') + " e",
       70,
       1,
       5,
       100,
       {{1, std::string(69, '.') + std::string(11, 'a')},
        {2, std::string(9, 'a') + " " + std::string(30, 'b') + " c "},
        {3, "...." + std::string(75, 'd') + " "},
        {4, "e "}},
       1,
       5},
      {"a left limit outside the screen keeps the row",
       std::string(25, 'a') + " " + std::string(25, 'b') + " " + std::string(25, 'c'),
       1,
       1,
       0,
       30,
       {{1, std::string(25, 'a') + " " + std::string(25, 'b') + " " + std::string(25, 'c') + " "}},
       1,
       2},
      {"an empty text with the cursor past the limit", "", 10, 1, 3, 5, {{2, ".. "}}, 1, 3},
      {"a trailing blank with the cursor past the limit",
       "abcd ",
       1,
       1,
       3,
       5,
       {{1, "abcd "}, {2, ".. "}},
       1,
       3},
  };
  for (const Layout &c : cases) expectLayout(c);
}

TEST_F(Putstring, PrintsLongWordsWholeInPiecesOf79) {
  // A word longer than a SHORTSTRING: only its first piece may move it.
  const Layout cases[] = {
      {"a word of 79",
       "x " + std::string(79, 'w') + " y",
       5,
       1,
       5,
       79,
       {{1, "....x "}, {2, "...." + std::string(76, 'w')}, {3, "www y "}},
       1,
       4},
      {"a word of 80",
       "x " + std::string(80, 'w') + " y",
       5,
       1,
       5,
       79,
       {{1, "....x "}, {2, "...." + std::string(76, 'w')}, {3, "wwww y "}},
       1,
       4},
      {"a word of 160",
       "x " + std::string(160, 'w') + " y",
       5,
       1,
       5,
       79,
       {{1, "....x "},
        {2, "...." + std::string(76, 'w')},
        {3, std::string(80, 'w')},
        {4, "wwww y "}},
       1,
       5},
      {"a word of 79 at a limit of 80",
       std::string(79, 'w') + " y",
       1,
       1,
       5,
       80,
       {{1, std::string(79, 'w') + " "}, {2, "y "}},
       1,
       3},
      {"a word of 80 at the end",
       "x " + std::string(80, 'w'),
       5,
       1,
       5,
       79,
       {{1, "....x "}, {2, "...." + std::string(76, 'w')}, {3, "wwww "}},
       1,
       4},
      {"a word of 100 whose first piece fits a limit of 80",
       std::string(100, 'w') + " y",
       1,
       1,
       5,
       80,
       {{1, std::string(80, 'w')}, {2, std::string(20, 'w') + " y "}},
       1,
       3},
      // The tab takes the cursor to column 9: the room left is 88 - 11, too little for the
      // word's first 79 characters; counted as one column it would be enough.
      {"a word of 100 after a tab",
       "a\tb " + std::string(100, 'w') + " y",
       1,
       1,
       5,
       88,
       {{1, "a       b "}, {2, "...." + std::string(76, 'w')}, {3, std::string(24, 'w') + " y "}},
       1,
       4},
      {"a word of 240, then a move",
       std::string(240, 'w') + " " + std::string(76, 'y') + " z",
       1,
       1,
       3,
       79,
       {{2, ".." + std::string(78, 'w')},
        {3, std::string(80, 'w')},
        {4, std::string(80, 'w')},
        {5, "ww "},
        {6, ".." + std::string(76, 'y') + " "},
        {7, "..z "}},
       1,
       8},
  };
  for (const Layout &c : cases) expectLayout(c);
}

TEST_F(Putstring, LaysOutLongTextsAndEveryByte) {
  // Texts over many rows and the last one, bytes that are neither blanks nor letters, and a
  // text with a line feed, where the console places the cursor.
  const Layout cases[] = {
      {"the last row wraps and scrolls",
       "abcdefghi jklmnopqr stuvwxyz " + std::string(70, 'x') +
           " abc def ghi jkl mno pqr stu vwx yz abc def ghi jkl mno pqr stu vwx yz abc def ghi",
       3,
       24,
       3,
       79,
       {{22, "..abcdefghi jklmnopqr stuvwxyz "},
        {23, "  " + std::string(70, 'x') + " abc def"},
        {24, " ghi jkl mno pqr stu vwx yz abc def ghi jkl mno pqr stu vwx yz abc def ghi" +
                 std::string(6, ' ')}},
       1,
       25},
      {"high and control bytes are ordinary",
       "\x84\x94\x81 \x01\x02\x1b\x7f\xff \xe1\xe1\xe1\xe1\xe1 \x0d\x0b\x0c",
       1,
       1,
       2,
       10,
       {{1, "\x84\x94\x81 \x01\x02\x1b\x7f\xff "},
        {2, ".\xe1\xe1\xe1\xe1\xe1 "},
        {3, ".\x0d\x0b\x0c "}},
       1,
       4},
      {"a line feed asks the cursor",
       "abc\ndef ghijk " + std::string(80, 'w') + " x",
       70,
       1,
       5,
       79,
       {{1, std::string(69, '.') + "abc"},
        {2, "def ghijk "},
        {3, "...." + std::string(76, 'w')},
        {4, "wwww x "}},
       1,
       5},
      {"a question's length of words",
       questionOfWords(),
       2,
       3,
       2,
       79,
       {{3, ".a " + std::string(6, 'b') + " " + std::string(11, 'c') + " ddd " +
                std::string(8, 'e') + " " + std::string(13, 'f') + " ggggg " +
                std::string(10, 'h') + " ii " + std::string(7, 'j') + " "},
        {4, "." + std::string(12, 'k') + " llll " + std::string(9, 'm') + " n " +
                std::string(6, 'o') + " " + std::string(11, 'p') + " qqq " + std::string(8, 'r') +
                " " + std::string(13, 's') + " "},
        {5, ".ttttt " + std::string(10, 'u') + " vv " + std::string(7, 'w') + " " +
                std::string(12, 'x') + " yyyy " + std::string(9, 'z') + " a " +
                std::string(6, 'b') + " " + std::string(11, 'c') + " "},
        {6, ".ddd " + std::string(8, 'e') + " " + std::string(13, 'f') + " ggggg " +
                std::string(10, 'h') + " ii " + std::string(7, 'j') + " " + std::string(12, 'k') +
                " llll "},
        {7, "." + std::string(9, 'm') + " n " + std::string(6, 'o') + " " + std::string(11, 'p') +
                " qqq " + std::string(8, 'r') + " " + std::string(13, 's') + " ttttt " +
                std::string(10, 'u') + " vv "},
        {8, "." + std::string(7, 'w') + " " + std::string(12, 'x') + " yyyy " +
                std::string(9, 'z') + " a " + std::string(6, 'b') + " " + std::string(11, 'c') +
                " ddd " + std::string(8, 'e') + " "},
        {9, "." + std::string(13, 'f') + " ggggg " + std::string(10, 'h') + " ii " +
                std::string(7, 'j') + " " + std::string(12, 'k') + "  "}},
       1,
       10},
  };
  for (const Layout &c : cases) expectLayout(c);
}

}  // namespace
