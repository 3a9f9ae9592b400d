// SPDX-License-Identifier: MIT
// The quiz told line by line, in-process with a fixed clock: the whole text of a game, and the
// standing after every answer held against the results screen of the same moment.
#include "console/lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "src/quiz/screens.h"
#include "tests/harness.h"

namespace {

std::string contents(FILE *file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  for (int c; (c = std::getc(file)) != EOF;) text += static_cast<char>(c);
  return text;
}

// What the screen shows at a wait for a key or at the end, and the items said since the moment
// before.
struct Moment {
  harness::Snapshot screen;
  std::vector<std::string> said;  // in CP437
};

// Keeps every moment, besides writing the lines.
class Recorder : public console::LineFrontend {
 public:
  using LineFrontend::LineFrontend;
  int waitForKey(const console::Screen &screen) override {
    keep(screen);
    return LineFrontend::waitForKey(screen);
  }
  void finish(const console::Screen &screen) override {
    keep(screen);
    LineFrontend::finish(screen);
  }
  void say(const char *text) override {
    said_.push_back(text);
    LineFrontend::say(text);
  }
  void sayAsFiled(const char *cp437, const char *filed) override {
    said_.push_back(cp437);
    LineFrontend::sayAsFiled(cp437, filed);
  }

  std::vector<Moment> moments;

 private:
  void keep(const console::Screen &screen) {
    moments.push_back({harness::snapshot(screen), said_});
    said_.clear();
  }
  std::vector<std::string> said_;
};

struct Told {
  std::string out;
  std::string errors;
  int status;
  std::vector<Moment> moments;
};

// Plays `questionFile` line by line with the bytes of `keys` as its keys.
Told tell(const std::string &questionFile, const std::string &keys, time_t seed = 0) {
  harness::ScratchFolder folder;
  folder.write("typwahl.dat", questionFile);
  FILE *in = std::tmpfile();
  FILE *out = std::tmpfile();
  FILE *errors = std::tmpfile();
  std::fputs(keys.c_str(), in);
  std::rewind(in);
  Told told;
  {
    Recorder frontend(in, out, errors);
    told.status = harness::runQuiz(frontend, seed);
    told.moments = frontend.moments;
  }
  told.out = contents(out);
  told.errors = contents(errors);
  for (FILE *file : {in, out, errors}) std::fclose(file);
  return told;
}

const char kTwoQuestions[] =
    "Nord;Ost\n?Wohin?\n!Nach Norden\nNord\n\n?Und dann?\n!Nach Osten\nOst\n!Zurück\nNord;Ost\n";

TEST(LineMode, TellsAWholeGameOneItemALine) {
  // Seed 0 asks the questions in the file's order (see tests/quiz/screens_test.cpp).
  Told told = tell(kTwoQuestions, "91x2");
  EXPECT_EQ(0, told.status);
  EXPECT_EQ(R"(Tasten: Nummer für die Antwort, w wiederholt die Frage, s Stand, h Hilfe, 0 beendet.
Frage 1 von 2
Wohin?
 1) Nach Norden
Antwort 1 (0 beendet): 
Bitte 1 drücken, 0 beendet.
Antwort 1 (0 beendet): 1
Vorne: Nord mit 100 %
Frage 2 von 2
Und dann?
 1) Nach Osten
 2) Zurück
Antwort 1 oder 2 (0 beendet): 
Bitte 1 bis 2 drücken, 0 beendet.
Antwort 1 oder 2 (0 beendet): 2
Vorne: Nord mit 100 %
Das Programm wurde beendet.
Ergebnis nach 2 von 2 Fragen:
Nord 100 %
Ost 50 %
Ihr Typ: Nord (100 %)
)",
            told.out);
  EXPECT_EQ("", told.errors);
}

TEST(LineMode, TheKeysWSAndHSayAgainWhatTheScreenWouldShow) {
  // w the question, s the whole standing, h and ? the keys; none of them answers, and after
  // each the prompt is back.
  Told told = tell(kTwoQuestions, "1swh?2");
  EXPECT_EQ(0, told.status);
  EXPECT_EQ(R"(Tasten: Nummer für die Antwort, w wiederholt die Frage, s Stand, h Hilfe, 0 beendet.
Frage 1 von 2
Wohin?
 1) Nach Norden
Antwort 1 (0 beendet): 1
Vorne: Nord mit 100 %
Frage 2 von 2
Und dann?
 1) Nach Osten
 2) Zurück
Antwort 1 oder 2 (0 beendet): 
Stand nach 1 von 2 Fragen: Nord 100 %, Ost 0 %
Antwort 1 oder 2 (0 beendet): 
Frage 2 von 2
Und dann?
 1) Nach Osten
 2) Zurück
Antwort 1 oder 2 (0 beendet): 
Tasten: 1 oder 2 für die Antwort, w wiederholt die Frage, s Stand, h Hilfe, 0 beendet.
Antwort 1 oder 2 (0 beendet): 
Tasten: 1 oder 2 für die Antwort, w wiederholt die Frage, s Stand, h Hilfe, 0 beendet.
Antwort 1 oder 2 (0 beendet): 2
Vorne: Nord mit 100 %
Das Programm wurde beendet.
Ergebnis nach 2 von 2 Fragen:
Nord 100 %
Ost 50 %
Ihr Typ: Nord (100 %)
)",
            told.out);
}

TEST(LineMode, TheKeyZeroAsksOnceBeforeItEnds) {
  // A key other than 0 goes back to the question, nothing answered; w there says it again.
  // Then 0 and 0 end, with no standing and no verdict, for nothing was answered.
  Told told =
      tell("Nord;Ost\n?Wohin?\n!Nach Norden\nNord\n!Nach Osten\nOst\n!Bleiben\nNord\n", "0x0w00");
  EXPECT_EQ(0, told.status);
  EXPECT_EQ(R"(Tasten: Nummer für die Antwort, w wiederholt die Frage, s Stand, h Hilfe, 0 beendet.
Frage 1 von 1
Wohin?
 1) Nach Norden
 2) Nach Osten
 3) Bleiben
Antwort 1 bis 3 (0 beendet): 0
Wirklich beenden? 0 beendet, jede andere Taste spielt weiter. 
Antwort 1 bis 3 (0 beendet): 0
Wirklich beenden? 0 beendet, jede andere Taste spielt weiter. 
Frage 1 von 1
Wohin?
 1) Nach Norden
 2) Nach Osten
 3) Bleiben
Antwort 1 bis 3 (0 beendet): 0
Wirklich beenden? 0 beendet, jede andere Taste spielt weiter. 0
Das Programm wurde beendet.
Ergebnis nach 0 von 1 Fragen:
Ost 0 %
Nord 0 %
)",
            told.out);
  // A keyboard that closes is a 0 at every wait: it ends as 00 does.
  EXPECT_EQ(
      told.out,
      tell("Nord;Ost\n?Wohin?\n!Nach Norden\nNord\n!Nach Osten\nOst\n!Bleiben\nNord\n", "0x0w")
          .out);
}

// The lines said after each answer and at the end, one game a row.
TEST(LineMode, TheLeadAndTheVerdictNameTiedClassesTogether) {
  struct Case {
    const char *what;
    const char *file;
    const char *keys;
    std::vector<std::string> lines;  // "Vorne" after each answer, then "Ihr Typ", if any
  } cases[] = {
      {"one class ahead", "Y;X\n?F\n!x\nX\n", "1", {"Vorne: X mit 100 %", "Ihr Typ: X (100 %)"}},
      // Tied classes by name, whichever order the results have them in this round.
      {"two tied",
       "West;Ost;Nord\n?F\n!x\nWest;Ost\n\n?G\n!x\nNord\n",
       "11",
       {"Vorne: Ost und West mit je 100 %", "Vorne: Nord, Ost und West mit je 50 %",
        "Ihr Typ: Nord, Ost und West (je 50 %)"}},
      {"four tied are counted",
       "V;W;X;Y;Z\n?F\n!x\nV;W;X;Y\n",
       "1",
       {"Vorne: 4 Klassen mit je 100 %", "Ihr Typ: V, W, X und Y (je 100 %)"}},
      // An answer that credits no class: nobody leads yet, and there is no type.
      {"no points", "X;Y\n?F\n!x\nniemand\n", "1", {"Noch keine Klasse vorne."}},
  };
  for (const Case &c : cases) {
    Told told = tell(c.file, c.keys);
    std::vector<std::string> lines;
    for (const Moment &moment : told.moments) {
      for (const std::string &line : moment.said) {
        if (line.rfind("Vorne", 0) == 0 || line.rfind("Ihr Typ: ", 0) == 0 ||
            line.rfind("Noch keine", 0) == 0) {
          lines.push_back(line);
        }
      }
    }
    EXPECT_EQ(c.lines, lines) << c.what;
  }
}

TEST(LineMode, WrapsAtBlanksKeepingANumberWithItsPercentSign) {
  struct Case {
    const char *text;
    int columns;
    const char *rows;
  } cases[] = {
      {"Kurz genug", 10, "Kurz genug"},
      {"Nicht kurz genug", 10, "Nicht kurz\ngenug"},
      {"Nicht kurz genug", 9, "Nicht\nkurz\ngenug"},
      // The blank before a % is no place to break.
      {"Vorne: Nord mit 100 %", 20, "Vorne: Nord mit\n100 %"},
      {"Stand: A 50 %, B 50 %", 10, "Stand:\nA 50 %,\nB 50 %"},
      // Nor behind a word of one character: a key stays with its word.
      {"w wiederholt, s Stand, 0 beendet.", 14, "w wiederholt,\ns Stand,\n0 beendet."},
      // An answer's continuation rows stand under its text.
      {" 2) Nach Osten und dann weiter", 16, " 2) Nach Osten\n    und dann\n    weiter"},
      {" 12) Ein Wort", 10, " 12) Ein\n     Wort"},
      // An indent of more than half the row would leave too little room.
      {" 12) Ein Wort", 8, " 12) Ein\nWort"},
      // A word longer than a row is cut; a run of blanks at a break is left out.
      {"Donaudampfschiff", 6, "Donaud\nampfsc\nhiff"},
      {"a   b", 3, "a\nb"},
      {"Nicht gewickelt", 0, "Nicht gewickelt"},
  };
  for (const Case &c : cases) {
    std::string rows = "before";
    console::wrap(c.text, c.columns, rows);
    EXPECT_EQ(c.rows, rows) << c.text << " in " << c.columns;
  }
}

TEST(LineMode, NoByteOfTheFileActsOnTheTerminal) {
  // An escape sequence, a tab, a bell and a carriage return inside the texts.
  Told told = tell(
      "K\x1b[2J;L\n?Frage\x1b[31m\tmit\x07"
      "Farbe\r\n!Ja\x1b]0;x\x07\nK\n",
      "1");
  for (char byte : told.out) {
    EXPECT_TRUE(byte == '\n' || static_cast<unsigned char>(byte) >= 0x20)
        << "control byte " << int(byte) << " in:\n"
        << told.out;
  }
  // The tab shows as the screen shows it, a blank; the escape byte as its glyph.
  EXPECT_NE(std::string::npos, told.out.find("\nFrage←[31m mit•Farbe\n"));
}

// A UTF-8 file's characters that the screen's code page lacks are said as the file has them
// where the locale shows them, else as the screen's stand-ins; a control keeps its safe glyph.
TEST(LineMode, SaysTheCharactersTheScreenLacksAsTheFileHasThem) {
  const char kFile[] = "Nord;Ost\n?Kostet 5 € → viel\x1b\u0085?\n!Ja ≠ süß\nNord\n!Nein\nOst\n";
  struct Case {
    const char *locale;
    const char *question;
    const char *answer;
  } cases[] = {
      {"C.UTF-8", "\nKostet 5 € → viel←¿?\n", "\n 1) Ja ≠ süß\n"},
      // ASCII: the glyphs in UTF-8, as ever, and the stand-ins for what the code page lacks.
      {"C", "\nKostet 5 ¿ ¿ viel←¿?\n", "\n 1) Ja ¿ süß\n"},
  };
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  for (const Case &c : cases) {
    ASSERT_NE(nullptr, std::setlocale(LC_ALL, c.locale));
    Told told = tell(kFile, "w1");
    EXPECT_EQ(0, told.status) << c.locale;
    // Said twice: first and again on the key w.
    for (const char *item : {c.question, c.answer}) {
      const size_t first = told.out.find(item);
      EXPECT_NE(std::string::npos, first) << c.locale << " " << item << " in\n" << told.out;
      EXPECT_NE(std::string::npos, told.out.find(item, first + 1)) << c.locale << " " << item;
    }
  }
  std::setlocale(LC_ALL, saved.c_str());
}

// The entries of the results screen, in the order a person reads them: down each column, then
// the next column. Each comes as the line mode writes it, the counter row's last.
std::vector<std::string> resultEntries(const harness::Snapshot &shot, int classes) {
  std::vector<std::string> entries;
  for (int column = 0; column < 3; ++column) {
    for (int row = firstresultsrow(classes); row <= kLastResultsRow; ++row) {
      std::string text = shot.rows[row - 1] + std::string(80, ' ');
      // The names are ASCII here, so columns and bytes agree.
      std::string entry = text.substr(column * 26 + 1, 26);
      if (entry.find_first_not_of(' ') == std::string::npos) continue;
      std::string name = entry.substr(0, 14);
      name.erase(name.find_last_not_of(' ') + 1);
      int value = 0, total = 0;
      if (std::sscanf(entry.c_str() + 15, "= %d / %d", &value, &total) == 2) {
        entries.push_back(name + " " + std::to_string(value) + " von " + std::to_string(total));
      } else {
        entries.push_back(name + " " + std::to_string(value) + " %");
      }
    }
  }
  return entries;
}

// The standing line as the screen's entries: the classes, then the counter as its row has it.
std::vector<std::string> standingEntries(const std::string &line) {
  std::vector<std::string> entries;
  int answered = 0, total = 0;
  EXPECT_EQ(2, std::sscanf(line.c_str(), "Stand nach %d von %d Fragen:", &answered, &total))
      << line;
  size_t start = line.find(':') + 2;
  while (start < line.size()) {
    size_t end = line.find(", ", start);
    if (end == std::string::npos) end = line.size();
    entries.push_back(line.substr(start, end - start));
    start = end + 2;
  }
  entries.push_back("Anzahl Fragen " + std::to_string(answered) + " von " + std::to_string(total));
  return entries;
}

struct Game {
  const char *what;
  const char *file;
  int classes;
};

TEST(LineMode, TheStandingFollowsTheResultsScreenThroughTiesAndTheCounter) {
  const Game games[] = {
      // Equal points swap places at every round; a question that credits no one changes
      // only the order.
      {"ties",
       "West;Sued;Ost;Nord\n?A\n!a\nNord\n!b\nOst;Sued\n!c\nniemand\n\n?B\n!a\nSued\n"
       "!b\nWest;Nord\n\n?C\n!a\nOst\n!b\nNord;Nord\n\n?D\n!a\nWest\n!b\nniemand\n",
       4},
      // A class that is the start of "Anzahl Fragen" is shown as the counter is, and takes
      // the counter's point.
      {"counter", "Anzahl;Zeit;Ort\n?A\n!a\nZeit\n!b\nOrt\n\n?B\n!a\nOrt\n!b\nZeit;Ort\n", 3},
      // Seven classes fill three columns of the results.
      {"columns",
       "A;B;C;D;E;F;G\n?1\n!a\nA;B\n!b\nC\n\n?2\n!a\nD;E;F\n!b\nG;A\n\n?3\n!a\nG\n!b\nB\n", 7},
  };
  for (const Game &game : games) {
    for (const char *answers : {"1111", "2222", "1212", "2121", "x2y1"}) {
      // The whole standing asked for before each key.
      std::string keys;
      for (const char *key = answers; *key != '\0'; ++key) keys += std::string("s") + *key;
      for (time_t seed : {0, 1, 7, 12345}) {
        Told told = tell(game.file, keys, seed);
        SCOPED_TRACE(std::string(game.what) + ", keys " + keys + ", seed " + std::to_string(seed));
        int standings = 0;
        // The standing asked for at a wait is said before the next wait, over the same screen.
        // After an answer, the lead is said before the next wait too, or at the end before the
        // last screen, for which a round that found no question left sorts once more: ties
        // turn, but the lead's share stays.
        for (size_t m = 0; m < told.moments.size(); ++m) {
          const Moment &moment = told.moments[m];
          const std::vector<std::string> entries = resultEntries(moment.screen, game.classes);
          if (entries.empty()) continue;  // the first question, before any results
          for (const std::string &line : moment.said) {
            int lead = -1, top = -1;
            const size_t with = line.rfind(" mit ");
            if (line.compare(0, 7, "Vorne: ") == 0 && with != std::string::npos &&
                std::sscanf(line.c_str() + with, " mit%*[ je]%d %%", &lead) == 1 &&
                entries[0].find(" von ") == std::string::npos) {
              std::sscanf(entries[0].c_str(), "%*s %d", &top);
              EXPECT_EQ(top, lead) << line << "\n" << moment.screen.text();
            }
            if (line.compare(0, 6, "Stand ") != 0 || m + 1 == told.moments.size()) continue;
            ++standings;
            EXPECT_EQ(entries, standingEntries(line)) << moment.screen.text();
          }
        }
        // The final results, one class a line, are the last screen's.
        const Moment &last = told.moments.back();
        auto results = std::find_if(last.said.begin(), last.said.end(), [](const std::string &s) {
          return s.compare(0, 9, "Ergebnis ") == 0;
        });
        ASSERT_NE(last.said.end(), results);
        std::string asStanding = "Stand" + results->substr(8);
        for (auto entry = results + 1; entry != last.said.end(); ++entry) {
          if (entry->compare(0, 9, "Ihr Typ: ") == 0) continue;
          asStanding += (entry == results + 1 ? " " : ", ") + *entry;
        }
        EXPECT_EQ(resultEntries(last.screen, game.classes), standingEntries(asStanding));
        EXPECT_GT(standings, 0);
      }
    }
  }
}

}  // namespace

namespace {

// A screen's front end that counts the items it is told, though it takes none.
class ScreenCountingItems : public harness::ScriptFrontend {
 public:
  using ScriptFrontend::ScriptFrontend;
  void say(const char *) override { ++items; }
  void ask(const char *) override { ++items; }
  int items = 0;
};

}  // namespace

// The items are put together only for a front end that takes them: a round of the screen
// modes does not format lines for nobody.
TEST(LineMode, TheScreenModesAreToldNoItems) {
  harness::ScratchFolder folder;
  folder.write("typwahl.dat", "A;B\n?Eins\n!a\nA\n!b\nB\n\n?Zwei\n!a\nA\n!b\nB\n");
  ScreenCountingItems frontend(harness::keys("x12"));
  EXPECT_EQ(0, harness::runQuiz(frontend, 0));
  EXPECT_EQ(0, frontend.items);
}
