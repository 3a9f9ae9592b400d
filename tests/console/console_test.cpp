// SPDX-License-Identifier: MIT
// The console layer: the screen model, the code page, the UTF-8 decoder, the safe form of outside
// text and the plain front end.
#include "console/console.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "console/keys.h"
#include "console/lines.h"
#include "console/plain.h"
#include "console/screen.h"
#include "tests/harness.h"
#include "text/cp437.h"
#include "text/output.h"
#include "text/reasons.h"
#include "text/safetext.h"
#include "text/utf8.h"

using console::Screen;

namespace {

struct PrintCase {
  const char *what;
  int startColumn, startRow;
  std::string bytes;
  int column, row;  // the cursor afterwards
};

TEST(Screen, PrintsLikeATeletype) {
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
    Screen screen;
    screen.moveTo(c.startColumn, c.startRow);
    screen.put(c.bytes.c_str());
    EXPECT_EQ(c.column, screen.column()) << c.what;
    EXPECT_EQ(c.row, screen.row()) << c.what;
  }
}

// A row's length is its last cell that is not blank; blanks before it count.
TEST(Screen, ARowEndsAtItsLastCellThatIsNotBlank) {
  for (int last : {0, 1, 2, 7, 8, 9, 15, 16, 17, 72, 73, 79, 80}) {
    Screen screen;
    if (last > 0) {
      screen.moveTo(last, 3);
      screen.put(static_cast<unsigned char>('x'));
    }
    EXPECT_EQ(last, screen.rowLength(3)) << last;
    EXPECT_EQ(0, screen.rowLength(4)) << last;
  }
}

TEST(Screen, IgnoresMovesOutsideTheScreen) {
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
  screen.put("last\nnew");
  EXPECT_EQ("", harness::rowText(screen, 1));
  EXPECT_EQ("last", harness::rowText(screen, 24));
  EXPECT_EQ("new", harness::rowText(screen, 25));
}

TEST(Screen, WrapsTextAtColumn80) {
  Screen screen;
  screen.moveTo(78, 1);
  screen.put("abcd");
  EXPECT_EQ(std::string(77, ' ') + "abc", harness::rowText(screen, 1));
  EXPECT_EQ("d", harness::rowText(screen, 2));
}

TEST(Screen, ClearBlanksEveryCellAndHomesTheCursor) {
  Screen screen;
  screen.moveTo(40, 12);
  screen.put("text");
  screen.clear();
  EXPECT_EQ("", harness::rowText(screen, 12));
  EXPECT_EQ(1, screen.column());
  EXPECT_EQ(1, screen.row());
}

TEST(Screen, ShowsEveryByteAsAGlyph) {
  // Control bytes are stored, never acted on: an ESC in a question file cannot reach a
  // terminal as the start of a control sequence.
  Screen screen;
  screen.put("\x1b[2J\x01\x7f\x84\x94\x81\x8e\x99\x9a\xe1\xff!");
  EXPECT_EQ("←[2J☺⌂äöüÄÖÜß\u00a0!", harness::rowText(screen, 1));
  EXPECT_EQ(16, screen.column());
}

// What the decoder gives for each byte of `bytes`: characters as U+XXXX, kMore as '+', kInvalid
// as '!'.
std::string decoded(const std::string &bytes) {
  utf8::Decoder decoder;
  std::string out;
  for (unsigned char byte : bytes) {
    char32_t c = decoder.add(byte);
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X ", static_cast<unsigned>(c));
    out += c == utf8::kMore ? "+ " : c == utf8::kInvalid ? "! " : text;
  }
  return out;
}

TEST(Utf8Decoder, TakesOnlyTheShortestFormOfEachCharacter) {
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
      {"\xED\x9F\xBF", "+ + U+D7FF "},   // the last character before the surrogates
      {"\xED\xA0\x80", "+ + ! "},        // the first surrogate
      {"\xED\xBF\xBF", "+ + ! "},        // the last surrogate
      {"\xEE\x80\x80", "+ + U+E000 "},   // the first character after them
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
  for (int byte = 0x80; byte < 0x100; ++byte) {
    EXPECT_EQ(byte, console::unicodeToCp437(console::cp437ToUnicode(byte))) << byte;
  }
  EXPECT_EQ(-1, console::unicodeToCp437(U'€'));
  EXPECT_EQ(
      "\x8epfel \x9a"
      "ber?",
      console::utf8ToCp437("Äpfel Über€"));
}

TEST(Console, WithoutAFrontendOutputStaysInTheModelAndAWaitGetsTheKeyZero) {
  console::detach();
  console::clear();
  console::put("da");
  EXPECT_EQ('0', console::readKey());
  console::finish();
  console::report("weg");
  console::explain("weg");
  console::say("weg");
  EXPECT_EQ("da", harness::rowText(console::screen(), 1));
}

// The plain front end on an input and an output in memory.
class PlainMode : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C.UTF-8");
  }
  // The next test finds the locale as this one found it.
  void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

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
      console::PlainFrontend frontend(in, out, errors);
      Screen screen;
      script(frontend, screen, keys);
    }
    std::fclose(out);
    std::fclose(in);
    std::fclose(errors);
    std::string text(output, size);
    std::free(output);
    keysRead = keys;
    return text;
  }

  std::string keysRead;

 private:
  std::string saved_;
};

std::string frame(const std::string &row1, const std::string &row2 = "") {
  std::string text = row1 + "\n" + row2 + "\n";
  for (int row = 3; row <= 25; ++row) text += "\n";
  return text + "\f\n";
}

TEST_F(PlainMode, WritesAFrameWhenTheScreenChangedBeforeAWait) {
  std::string out = run("12", [](console::PlainFrontend &f, Screen &s, std::string &keys) {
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
  EXPECT_EQ("700", keysRead);
}

TEST_F(PlainMode, DeliversEveryByteAsAKey) {
  run(std::string("\x1b[A\x84\n", 5), [](console::PlainFrontend &f, Screen &s, std::string &keys) {
    for (int i = 0; i < 5; ++i) keys += static_cast<char>(f.waitForKey(s));
  });
  EXPECT_EQ(std::string("\x1b[A\x84\n", 5), keysRead);
}

// The frames a script's waiting keys answer go out together; a wait with no key there yet gets
// every frame before it first, as a person (or a script that answers what it sees) needs.
TEST(PlainFrames, GatherWhileKeysWaitAndGoOutBeforeAWaitForAPerson) {
  int keys[2];
  ASSERT_EQ(0, pipe(keys));
  FILE *in = fdopen(keys[0], "r");
  FILE *out = std::tmpfile();
  FILE *errors = std::fopen("/dev/null", "w");
  auto written = [&] {
    struct stat status;
    fstat(fileno(out), &status);
    return static_cast<size_t>(status.st_size);
  };
  std::string frames = frame("A") + frame("AB") + frame("ABC");
  {
    console::PlainFrontend frontend(in, out, errors);
    Screen screen;
    ASSERT_EQ(2, write(keys[1], "12", 2));
    screen.put("A");
    EXPECT_EQ('1', frontend.waitForKey(screen));
    screen.put("B");
    EXPECT_EQ('2', frontend.waitForKey(screen));
    EXPECT_EQ(0u, written());  // both keys were there: no one was waiting for these frames
    screen.put("C");
    std::atomic<bool> seen{false};
    std::thread person([&] {
      for (int tries = 0; tries < 200 && !seen; ++tries) {
        seen = written() == frames.size();
        if (!seen) usleep(10000);
      }
      EXPECT_EQ(1, write(keys[1], "3", 1));
    });
    EXPECT_EQ('3', frontend.waitForKey(screen));
    person.join();
    EXPECT_TRUE(seen) << "the frames were not out before the wait";
    close(keys[1]);
    frontend.finish(screen);
  }
  std::string text(written(), '\0');
  std::rewind(out);
  EXPECT_EQ(text.size(), std::fread(text.data(), 1, text.size(), out));
  EXPECT_EQ(frames, text);
  std::fclose(in);
  std::fclose(out);
  std::fclose(errors);
}

// A frame is the glyphs of its cells, whatever the character set: every byte of the code page,
// runs of printable ASCII of every length and offset, and the bytes that border them.
TEST(GlyphWriter, AFrameIsTheGlyphsOfItsCells) {
  Screen screen;
  for (int byte = 0; byte < 256; ++byte) {
    if (byte != '\n' && byte != '\t') screen.put(static_cast<unsigned char>(byte));
  }
  const char borders[] = {'\x1f', ' ', '~', '\x7f', '\x80', '\xff'};
  for (int length = 1; length < 20; ++length) {
    screen.put(borders[length % 6]);
    screen.put(std::string(length, static_cast<char>('a' + length)).c_str());
  }
  for (const char *charset : {"UTF-8", "ISO-8859-1", "KOI8-R", "CP437"}) {
    console::GlyphWriter writer(charset);
    std::string expected;
    for (int row = 1; row <= Screen::kRows; ++row) {
      for (int column = 1; column <= screen.rowLength(row); ++column) {
        expected += writer.glyph(screen.cell(column, row));
      }
      expected += '\n';
    }
    std::string frame = "before";
    console::appendFrame(frame, screen, writer);
    EXPECT_EQ("before" + expected + "\f\n", frame) << charset;
  }
}

// A failure while a prompt is open ends the prompt's line first, where both go to one terminal:
// the message stands on a line of its own, not behind the prompt.
TEST(LineFrontend, AFailureMessageGoesBelowTheOpenPrompt) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "C.UTF-8");
  char *output = nullptr;
  size_t size = 0;
  FILE *out = open_memstream(&output, &size);
  FILE *keys = std::fopen("/dev/null", "r");
  {
    console::LineFrontend frontend(keys, out, out);
    frontend.say("Frage 1 von 2");
    frontend.ask(" Antwort (0=Ende):");
    frontend.report("typwahl: kaputt.dat wurde w\x84hrend des Spiels ver\x84ndert");
  }
  std::fclose(keys);
  std::fclose(out);
  EXPECT_EQ(
      "Frage 1 von 2\n Antwort (0=Ende):\ntypwahl: kaputt.dat wurde während des Spiels verändert\n",
      std::string(output, size));
  std::free(output);
  std::setlocale(LC_ALL, saved.c_str());
}

// Rows of any length that mix ASCII with the bytes beyond it, as German text does, give the
// glyphs of their cells one after the other, and within the room said beforehand.
TEST(GlyphWriter, AMixedRowIsItsGlyphsWithinTheRoomSaid) {
  uint32_t state = 7;
  auto next = [&](int n) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) % n);
  };
  for (const char *charset : {"UTF-8", "ISO-8859-1", "CP437"}) {
    console::GlyphWriter writer(charset);
    for (int round = 0; round < 500; ++round) {
      unsigned char cells[Screen::kColumns];
      const int count = next(Screen::kColumns + 1);
      for (int i = 0; i < count; ++i) {
        const int kind = next(6);
        cells[i] = static_cast<unsigned char>(kind < 3    ? 'a' + next(26)
                                              : kind == 3 ? 0x84
                                              : kind == 4 ? 0x80 + next(128)
                                                          : next(0x20));
      }
      std::string expected = "row:";
      for (int i = 0; i < count; ++i) expected += writer.glyph(cells[i]);
      std::string out = "row:";
      out.reserve(out.size() + writer.roomToAppend(count));
      const char *before = out.data();
      writer.appendGlyphs(out, cells, count);
      ASSERT_EQ(expected, out) << charset << " " << round;
      ASSERT_EQ(before, out.data()) << charset << " " << round;
    }
  }
}

TEST(GlyphWriter, ReplacesWhatTheCharacterSetCannotShow) {
  EXPECT_EQ("\xe4 ? x \xdf", console::GlyphWriter("ISO-8859-1").encode("ä ☺ x ß"));
  EXPECT_EQ("? ? x", console::GlyphWriter("KOI8-R").encode("ä ☺ x"));
  // KOI8-R has ⌡ and ─ at 0x9B and 0x80, which an 8-bit terminal takes for CSI and a control.
  EXPECT_EQ("? ? \xc0", console::GlyphWriter("KOI8-R").encode("⌡ ─ ю"));
  EXPECT_EQ("ä ☺", console::GlyphWriter("UTF-8").encode("ä ☺"));
}

// One character of a file's text, where the character set has a form for it; nothing where it
// has none or only one that a terminal takes for a control.
TEST(GlyphWriter, WritesOneCharacterOnlyWhereTheCharacterSetHasIt) {
  struct Case {
    const char *charset;
    const char *character;
    const char *written;  // null: none
  } cases[] = {
      {"UTF-8", "€", "€"},
      {"UTF-8", "😀", "😀"},
      {"ISO-8859-15", "€", "\xa4"},
      {"ISO-8859-1", "€", nullptr},
      {"KOI8-R", "⌡", nullptr},  // at 0x9B, CSI to an 8-bit terminal
      {"ANSI_X3.4-1968", "€", nullptr},
      {"ANSI_X3.4-1968", "ä", nullptr},
  };
  for (const Case &c : cases) {
    std::string out = "x";
    const bool written =
        console::GlyphWriter(c.charset).appendCharacter(out, c.character, std::strlen(c.character));
    EXPECT_EQ(c.written != nullptr, written) << c.charset << " " << c.character;
    EXPECT_EQ(std::string("x") + (c.written ? c.written : ""), out) << c.charset;
  }
}

TEST(GlyphWriter, WritesUtf8InTheCLocale) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "C");
  console::GlyphWriter writer;
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ("ä ☺", writer.encode("ä ☺"));
}

}  // namespace

// The failures that opening, reading or writing a file meets read in the program's German, not
// in the system's English.
TEST(Reasons, TheUsualFailuresAreToldInGerman) {
  const struct {
    int error;
    const char *reason;
  } cases[] = {
      {ENOENT, "Datei nicht gefunden"},
      {EISDIR, "ist ein Ordner"},
      {EACCES, "keine Leserechte"},
      {EPERM, "keine Leserechte"},
      {ENOTDIR, "ein Teil des Pfades ist kein Ordner"},
      {ENAMETOOLONG, "Name zu lang"},
      {ELOOP, "zu viele symbolische Verknüpfungen"},
      {EMFILE, "zu viele offene Dateien"},
      {ENFILE, "zu viele offene Dateien"},
      {ENOMEM, "zu wenig Speicher"},
      {EIO, "Ein-/Ausgabefehler"},
      {EFBIG, "Datei zu groß"},
      {EOVERFLOW, "Datei zu groß"},
      {ENOSPC, "kein Speicherplatz mehr frei"},
      {EDQUOT, "kein Speicherplatz mehr frei (Kontingent erschöpft)"},
      {EBADF, "die Ausgabe ist geschlossen"},
      {EPIPE, "niemand liest die Ausgabe mehr"},
      {EROFS, "das Dateisystem ist nur lesbar"},
  };
  for (const auto &c : cases) EXPECT_STREQ(c.reason, console::reasonOf(c.error)) << c.error;
}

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
      // A backslash is doubled: a typed escape never reads as the control it names.
      {"lit\\x1B.dat", "lit\\\\x1B.dat"},
      {"lit\x1B.dat", "lit\\x1B.dat"},
      {"C:\\", "C:\\\\"},
  };
  for (const auto &c : cases) EXPECT_EQ(c.expected, console::safeText(c.bytes)) << c.bytes;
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
      // A doubled backslash is two columns, and goes whole or not at all.
      {"\\\\abcdefgh", 8, "...defgh"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(c.expected, console::shortenMiddle(c.text, c.width)) << c.text << " in " << c.width;
  }
}

namespace {

// The characters of a sequence after its first; -1 once they are used up, as when none comes in
// time.
struct Characters {
  std::u32string text;
  size_t next = 1;
  size_t unread() const { return text.size() - next; }
};

int nextOf(void *context) {
  Characters &characters = *static_cast<Characters *>(context);
  return characters.next < characters.text.size()
             ? static_cast<int>(characters.text[characters.next++])
             : -1;
}

}  // namespace

// Every sequence is read to its end by its grammar and is no key, but a number-pad digit;
// what follows it is read as keys of its own.
TEST(Keys, ASequenceIsOneKeyAndANumberPadKeyItsDigit) {
  const struct {
    std::u32string sequence;
    int key;
    size_t left;  // characters after the sequence, read as keys of their own
  } cases[] = {
      {U"\x1bOp", '0', 0},
      {U"\x1bOq", '1', 0},
      {U"\x1bOy", '9', 0},
      {U"\x1b?s", '3', 0},                  // a VT52's number pad
      {U"\x1bO2q", '1', 0},                 // with a modifier
      {U"\x8fq1", '1', 1},                  // SS3 in 8 bits
      {U"\x1bOA1", console::kOtherKey, 1},  // cursor up, SS3 form
      {U"\x1b[A1", console::kOtherKey, 1},
      {U"\x1b[2~", console::kOtherKey, 0},      // Insert
      {U"\x1b[15;5~1", console::kOtherKey, 1},  // Ctrl-F5, then the key 1
      {U"\x1b[[A1", console::kOtherKey, 1},     // the Linux console's F1
      {U"\x9b"
       U"11~1",
       console::kOtherKey, 1},                    // CSI in 8 bits
      {U"\x1b\x1b[11~1", console::kOtherKey, 1},  // Alt-F1
      {U"\x1b\x1bOq1", console::kOtherKey, 1},    // Alt and a number-pad key
      {U"\x1b[M 1!1", console::kOtherKey, 1},     // X10 mouse: a click at column 17, row 1
      {U"\x1b[M0001", console::kOtherKey, 1},
      {U"\x1b[<0;16;5M1", console::kOtherKey, 1},  // SGR mouse, pressed and released
      {U"\x1b[<0;16;5m1", console::kOtherKey, 1},
      {U"\x1b]11;rgb:0000/0000/0000\x07"
       U"1",
       console::kOtherKey, 1},                               // OSC to BEL
      {U"\x1b]11;rgb:0/0/0\x1b\\1", console::kOtherKey, 1},  // OSC to ST
      {U"\x1bP1$r0m\x1b\\1", console::kOtherKey, 1},         // DCS
      {U"\x1b_12\x9c"
       U"1",
       console::kOtherKey, 1},  // APC to ST in 8 bits
      {U"\x1b^12\x07"
       U"1",
       console::kOtherKey, 1},  // PM
      {U"\x1bX12\x07"
       U"1",
       console::kOtherKey, 1},  // SOS
      {U"\x9d"
       U"0;x\x07"
       U"1",
       console::kOtherKey, 1},              // OSC in 8 bits
      {U"\x1b(B1", console::kOtherKey, 1},  // an intermediate
      {U"\x1b", console::kOtherKey, 0},     // a lone Escape
      {U"\x1bx1", console::kOtherKey, 1},   // Alt-x
      {U"\x1b\xfc"
       U"1",
       console::kOtherKey, 1},             // Alt-ü
      {U"\x1b[2", console::kOtherKey, 0},  // cut off: what came is no key
      {U"\x1b]0;1", console::kOtherKey, 0},
  };
  for (const auto &c : cases) {
    Characters characters{c.sequence};
    ASSERT_TRUE(console::startsSequence(static_cast<int>(c.sequence[0])));
    const int key = console::readSequence(static_cast<int>(c.sequence[0]), nextOf, &characters);
    EXPECT_EQ(c.key, key) << c.sequence.size() << " " << static_cast<int>(c.sequence[1]);
    EXPECT_EQ(c.left, characters.unread()) << c.sequence.size() << " " << int(c.sequence[1]);
  }
}
