// SPDX-License-Identifier: MIT
// The string functions and putstring, the latter on the screen model from given cursor
// positions.
#include "src/strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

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
  void fill(int column, int row, int count) {
    console::moveTo(column, row);
    console::put(std::string(count, '#').c_str());
  }

  std::string row(int r) { return console::screen().rowText(r); }
  int column() { return console::column(); }
  int rowNow() { return console::row(); }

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

}  // namespace
