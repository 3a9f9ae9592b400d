// SPDX-License-Identifier: MIT
// The console layer: the screen model, the code page, the UTF-8 decoder, the safe form of outside
// text and the plain front end.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "console/cp437.h"
#include "console/plain.h"
#include "console/safetext.h"
#include "console/screen.h"
#include "console/utf8.h"

using console::Screen;

namespace {

// One row of the teletype table: where the cursor starts, the bytes printed from there and where
// it must end. Columns and rows count from 1. `what` is printed when a check fails, so it should
// tell the rows apart.
struct PrintCase {
  const char *what;
  int startColumn, startRow;
  std::string bytes;
  int column, row;  // the cursor afterwards
};

TEST(Screen, PrintsLikeATeletype) {
  // A tab goes to the next of columns 9, 17 and so on, and moves at least one cell. In the row
  // with two tabs, three blanks lead from column 1 to 4, the tabs to 9 and 17, and three more
  // blanks to 20. A write into column 80 moves the cursor to the next row at once, not at the next
  // character.
  const PrintCase cases[] = {
      {"plain text advances", 1, 1, "abc", 4, 1},
      {"line feed goes to column 1 of the next row", 5, 3, "x\n", 1, 4},
      {"writing into column 80 wraps", 79, 2, "ab", 1, 3},
      {"tab from column 1 goes to column 9", 1, 1, "\t", 9, 1},
      {"tab from column 8 goes to column 9", 8, 1, "\t", 9, 1},
      {"tab in column 9 prints at least one blank", 9, 1, "\t", 17, 1},
      {"two tabs after three blanks", 1, 25, "   \t\t   ", 20, 25},
      {"tab in column 80 wraps to the next row", 80, 1, "\t", 1, 2},
      {"carriage return is a glyph, not a move", 10, 1, "\r", 11, 1},
      {"line feed on row 25 scrolls and stays on row 25", 4, 25, "\n", 1, 25},
      {"column 80 of row 25 scrolls", 80, 25, "z", 1, 25},
  };
  for (const PrintCase &c : cases) {
    // A fresh screen for each case, so that no cursor position or scrolled text carries over.
    Screen screen;
    screen.moveTo(c.startColumn, c.startRow);
    screen.put(c.bytes.c_str());
    EXPECT_EQ(c.column, screen.column()) << c.what;
    EXPECT_EQ(c.row, screen.row()) << c.what;
  }
}

TEST(Screen, IgnoresMovesOutsideTheScreen) {
  // Each target breaks a bound just outside 1..80 or 1..25, the last one both. A move with one
  // good coordinate is dropped whole: {0, 5} must not change the row to 5.
  const int targets[][2] = {{0, 5}, {81, 5}, {5, 0}, {5, 26}, {-3, -3}};
  for (const auto &target : targets) {
    Screen screen;
    screen.moveTo(7, 9);
    screen.moveTo(target[0], target[1]);
    EXPECT_EQ(7, screen.column()) << target[0] << "," << target[1];
    EXPECT_EQ(9, screen.row()) << target[0] << "," << target[1];
  }
  Screen screen;
  screen.moveTo(80, 25);
  EXPECT_EQ(80, screen.column());
  EXPECT_EQ(25, screen.row());
}

TEST(Screen, ScrollsUpOneRowBelowRow25) {
  Screen screen;
  screen.put("first");
  screen.moveTo(1, 25);
  // The line feed on row 25 scrolls, so "last" moves up to row 24, "new" lands on row 25 and
  // "first" is lost off the top.
  screen.put("last\nnew");
  EXPECT_EQ("", screen.rowText(1));
  EXPECT_EQ("last", screen.rowText(24));
  EXPECT_EQ("new", screen.rowText(25));
}

TEST(Screen, WrapsTextAtColumn80) {
  Screen screen;
  screen.moveTo(78, 1);
  screen.put("abcd");
  // Columns 78, 79 and 80 take "abc" and the "d" wraps. The row's text keeps the 77 blanks before
  // its first letter but not those after its last.
  EXPECT_EQ(std::string(77, ' ') + "abc", screen.rowText(1));
  EXPECT_EQ("d", screen.rowText(2));
}

TEST(Screen, ClearBlanksEveryCellAndHomesTheCursor) {
  Screen screen;
  screen.moveTo(40, 12);
  screen.put("text");
  screen.clear();
  EXPECT_EQ("", screen.rowText(12));
  EXPECT_EQ(1, screen.column());
  EXPECT_EQ(1, screen.row());
}

TEST(Screen, ShowsEveryByteAsAGlyph) {
  // Control bytes are stored, never acted on: an ESC in a question file cannot reach a
  // terminal as the start of a control sequence.
  Screen screen;
  screen.put("\x1b[2J\x01\x7f\x84\x94\x81\x8e\x99\x9a\xe1\xff!");
  EXPECT_EQ("←[2J☺⌂äöüÄÖÜß\u00a0!", screen.rowText(1));
  // Fifteen bytes were put from column 1, and each took one cell, the controls included.
  EXPECT_EQ(16, screen.column());
}

// What the decoder gives for each byte of `bytes`: characters as U+XXXX, kMore as '+', kInvalid
// as '!'.
std::string decoded(const std::string &bytes) {
  // One decoder serves the whole string, because a lead byte's state must last until its
  // continuation bytes have come.
  utf8::Decoder decoder;
  std::string out;
  for (unsigned char byte : bytes) {
    char32_t c = decoder.add(byte);
    // Room for "U+", the eight hex digits a 32-bit value can need, the blank and the terminator:
    // 12 bytes at most.
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X ", static_cast<unsigned>(c));
    out += c == utf8::kMore ? "+ " : c == utf8::kInvalid ? "! " : text;
  }
  return out;
}

TEST(Utf8Decoder, TakesOnlyTheShortestFormOfEachCharacter) {
  // `expected` has one mark for each byte, so it also fixes when a bad sequence is refused: C0 at
  // once, but E0 80 80 only at its third byte. Literals such as "\xC3" "A" are split because a hex
  // escape would otherwise take the A as a further digit.
  struct Case {
    const char *bytes;
    const char *expected;
  } cases[] = {
      {"A", "U+0041 "},
      {"\xC3\xA4", "+ U+00E4 "},
      {"\xE2\x80\x93", "+ + U+2013 "},
      {"\xF0\x9F\x98\x80", "+ + + U+1F600 "},
      {"\xC0\x80", "! ! "},              // an overlong lead byte
      {"\xE0\x80\x80", "+ + ! "},        // an overlong three-byte form
      {"\xED\xA0\x80", "+ + ! "},        // a surrogate
      {"\xF4\x90\x80\x80", "+ + + ! "},  // beyond U+10FFFF
      {"\xC3"
       "A",
       "+ ! "},  // a sequence broken off: the byte that broke it is spent
      {"\x80"
       "A",
       "! U+0041 "},  // a continuation without a lead
  };
  for (const Case &c : cases) EXPECT_EQ(c.expected, decoded(c.bytes)) << c.bytes;
}

TEST(Cp437, RoundTripsEveryByteBeyondAscii) {
  // The counter is an int, since an unsigned char could never reach 0x100. Getting each byte back
  // also shows that no two bytes of the upper half share a character.
  for (int byte = 0x80; byte < 0x100; ++byte) {
    EXPECT_EQ(byte, console::unicodeToCp437(console::cp437ToUnicode(byte))) << byte;
  }
  // A character outside the code page gives -1 here, and a question mark when a whole string is
  // converted.
  EXPECT_EQ(-1, console::unicodeToCp437(U'€'));
  EXPECT_EQ(
      "\x8epfel \x9a"
      "ber?",
      console::utf8ToCp437("Äpfel Über€"));
}

// The plain front end on an input and an output in memory.
class PlainMode : public ::testing::Test {
 protected:
  // The locale belongs to the whole process, so it is set again before each test, whatever an
  // earlier one chose.
  void SetUp() override { std::setlocale(LC_ALL, "C.UTF-8"); }

  // Runs a script against a front end on memory streams, returns what was written and leaves the
  // keys in `keysRead`. The script is a plain function pointer, so a lambda passed here cannot
  // capture and must hand its keys out through the reference.
  std::string run(const std::string &input,
                  void (*script)(console::PlainFrontend &, Screen &, std::string &keys)) {
    FILE *in = fmemopen(const_cast<char *>(input.data()), input.size(), "r");
    if (input.empty()) in = std::fopen("/dev/null", "r");
    char *output = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&output, &size);
    FILE *errors = std::fopen("/dev/null", "w");
    std::string keys;
    {
      // The inner block ends the front end's life before its streams are closed below.
      console::PlainFrontend frontend(in, out, errors);
      Screen screen;
      script(frontend, screen, keys);
    }
    // Closing comes before the text is read: open_memstream sets `output` and `size` only on a
    // flush or close. The buffer then belongs to the caller, who frees it.
    std::fclose(out);
    std::fclose(in);
    std::fclose(errors);
    std::string text(output, size);
    std::free(output);
    keysRead = keys;
    return text;
  }

  std::string keysRead;
};

// The full frame expected for a screen with text in its first two rows at most: 25 lines, blank
// ones included, then a form feed on a line of its own.
std::string frame(const std::string &row1, const std::string &row2 = "") {
  std::string text = row1 + "\n" + row2 + "\n";
  for (int row = 3; row <= 25; ++row) text += "\n";
  return text + "\f\n";
}

TEST_F(PlainMode, WritesAFrameWhenTheScreenChangedBeforeAWait) {
  std::string out = run("12", [](console::PlainFrontend &f, Screen &s, std::string &keys) {
    // The blanks after "Frage" and after the 0x84, an ä in the code page, must not appear in the
    // frame.
    s.put("Frage   \n\x84 ");
    keys += static_cast<char>(f.waitForKey(s));
    keys += static_cast<char>(f.waitForKey(s));  // unchanged: no second frame
    s.moveTo(1, 1);
    s.put("X");
    f.finish(s);
  });
  EXPECT_EQ(frame("Frage", "ä") + frame("Xrage", "ä"), out);
  EXPECT_EQ("12", keysRead);
}

TEST_F(PlainMode, WritesTheLastScreenOnceAtTheEnd) {
  std::string out = run("", [](console::PlainFrontend &f, Screen &s, std::string &keys) {
    s.put("Ende");
    keys += static_cast<char>(f.waitForKey(s));
    f.finish(s);  // the same screen as the last frame: not written again
  });
  EXPECT_EQ(frame("Ende"), out);
}

TEST_F(PlainMode, EndOfInputActsAsTheKeyZero) {
  run("7", [](console::PlainFrontend &f, Screen &s, std::string &keys) {
    for (int i = 0; i < 3; ++i) keys += static_cast<char>(f.waitForKey(s));
  });
  // The one byte of input comes first, then each further wait gives '0' instead of blocking or
  // failing.
  EXPECT_EQ("700", keysRead);
}

TEST_F(PlainMode, DeliversEveryByteAsAKey) {
  // The bytes of a cursor key's sequence come one by one, 0x84 is not taken for broken UTF-8, and
  // the line feed counts as a key too.
  run(std::string("\x1b[A\x84\n", 5), [](console::PlainFrontend &f, Screen &s, std::string &keys) {
    for (int i = 0; i < 5; ++i) keys += static_cast<char>(f.waitForKey(s));
  });
  EXPECT_EQ(std::string("\x1b[A\x84\n", 5), keysRead);
}

TEST_F(PlainMode, ShortFramesLeaveOutBlankRowsAtTheEdgesAndCutRunsInsideToOne) {
  std::string out = run("", [](console::PlainFrontend &f, Screen &s, std::string &) {
    f.writeShortFrames();
    s.moveTo(1, 2);
    s.put(" Frage\n\n 1) Ja\n\n Antwort (0=Ende): ");
    s.moveTo(1, 24);
    s.put(" A = 100 %\n Banner");
    f.finish(s);
  });
  // Row 1 is dropped, the single blank rows 3 and 5 stay, and the 17 blank rows 7 to 23 shrink to
  // one. An empty line ends the short frame where a full one has its form feed.
  EXPECT_EQ(" Frage\n\n 1) Ja\n\n Antwort (0=Ende):\n\n A = 100 %\n Banner\n\n", out);
}

TEST(GlyphWriter, ReplacesWhatTheCharacterSetCannotShow) {
  EXPECT_EQ("\xe4 ? x \xdf", console::GlyphWriter("ISO-8859-1").encode("ä ☺ x ß"));
  EXPECT_EQ("? ? x", console::GlyphWriter("KOI8-R").encode("ä ☺ x"));
  EXPECT_EQ("ä ☺", console::GlyphWriter("UTF-8").encode("ä ☺"));
}

TEST(GlyphWriter, WritesUtf8InTheCLocale) {
  std::setlocale(LC_ALL, "C");
  // Built without a character set while the C locale is in force; the writer must still choose
  // UTF-8 and not replace ä and ☺ with question marks.
  console::GlyphWriter writer;
  EXPECT_EQ("ä ☺", writer.encode("ä ☺"));
  std::setlocale(LC_ALL, "C.UTF-8");
}

}  // namespace

TEST(SafeText, ShowsEveryControlEscapedAndKeepsTheRest) {
  const struct {
    std::string bytes, expected;
  } cases[] = {
      {"Übung.dat", "Übung.dat"},
      {"nix\x1b]2;X\x07\x1b[2J.dat", "nix\\x1B]2;X\\x07\\x1B[2J.dat"},
      {"a\nb\tc\rd", "a\\x0Ab\\x09c\\x0Dd"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\x7f", "\\x7F"},
      {"\xc2\x9b"
       "2J",
       "\\u009B2J"},                            // C1 CSI
      {"\xc2\xa0", "\xc2\xa0"},                 // U+00A0 is no control
      {"abc\xe2\x80\xaetxt", "abc\\u202Etxt"},  // right-to-left override
      {"\xe2\x81\xa6\xe2\x81\xa9", "\\u2066\\u2069"},
      {"\xe2\x80\xa9", "\xe2\x80\xa9"},  // U+2029, just past the embeddings
      {"caf\xe9.dat", "caf\\xE9.dat"},   // Latin-1, no UTF-8
      {"\xc3"
       "A",
       "\\xC3A"},                           // a lead byte without its continuation
      {"\xe0\x80\x80", "\\xE0\\x80\\x80"},  // overlong
      {"end\xe2\x80", "end\\xE2\\x80"},     // cut off by the end
  };
  for (const auto &c : cases) EXPECT_EQ(c.expected, console::safetext(c.bytes)) << c.bytes;
}

TEST(SafeText, AShortenedNameKeepsItsEndsAndNeverCutsAnEscapeOrACharacter) {
  const struct {
    std::string text;
    size_t width;
    std::string expected;
  } cases[] = {
      {"kurz.dat", 8, "kurz.dat"},
      {"abcdefghijklmnop", 10, "ab...lmnop"},
      // UTF-8 characters count one each.
      {"\xc3\x9c\xc3\x9c\xc3\x9c\xc3\x9c\xc3\x9c\xc3\x9c\xc3\x9c", 6,
       "\xc3\x9c...\xc3\x9c\xc3\x9c"},
      // An escape is four or six columns, and goes whole or not at all.
      {"\\x1B\\x1Babcdefgh", 10, "...bcdefgh"},
      {"abcdefgh\\u202E", 10, "ab..."},
      {"abcdefgh\\u202E", 12, "abc...\\u202E"},
      {"abcdef", 2, ".."},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(c.expected, console::shortenmiddle(c.text, c.width)) << c.text << " in " << c.width;
  }
}
