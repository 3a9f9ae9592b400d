// SPDX-License-Identifier: MIT
// The quiz told line by line, in-process with a fixed clock: the whole text of a game, and the
// standing after every answer held against the results screen of the same moment.
#include "console/lines.h"

#include <gtest/gtest.h>

#include <algorithm>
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

TEST(LineMode, TellsAWholeGameOneItemALine) {
  // Seed 0 asks the questions in the file's order (see tests/screens_test.cpp).
  Told told = tell(
      "Nord;Ost\n?Wohin?\n!Nach Norden\nNord\n\n?Und dann?\n!Nach Osten\nOst\n!Zurück\nNord;Ost\n",
      "91x2");
  EXPECT_EQ(0, told.status);
  EXPECT_EQ(R"(Frage 1 von 2
Wohin?
 1) Nach Norden
 Antwort (0=Ende): 
Bitte 1 drücken, 0 beendet.
 Antwort (0=Ende): 1
Stand nach 1 von 2 Fragen: Nord 100 %, Ost 0 %
Frage 2 von 2
Und dann?
 1) Nach Osten
 2) Zurück
 Antwort (0=Ende): 
Bitte 1 bis 2 drücken, 0 beendet.
 Antwort (0=Ende): 2
Stand nach 2 von 2 Fragen: Nord 100 %, Ost 50 %
Das Programm wurde beendet.
Ergebnis nach 2 von 2 Fragen:
Nord 100 %
Ost 50 %
)",
            told.out);
  EXPECT_EQ("", told.errors);
}

TEST(LineMode, TheKeyZeroEndsWithoutAStanding) {
  Told told = tell("Nord;Ost\n?Wohin?\n!Nach Norden\nNord\n", "0");
  // No answer, so no standing; the classes with no points stand reversed, as on the screen.
  EXPECT_EQ(R"(Frage 1 von 1
Wohin?
 1) Nach Norden
 Antwort (0=Ende): 0
Das Programm wurde beendet.
Ergebnis nach 0 von 1 Fragen:
Ost 0 %
Nord 0 %
)",
            told.out);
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
    for (const char *keys : {"1111", "2222", "1212", "2121", "x2y1"}) {
      for (time_t seed : {0, 1, 7, 12345}) {
        Told told = tell(game.file, keys, seed);
        SCOPED_TRACE(std::string(game.what) + ", keys " + keys + ", seed " + std::to_string(seed));
        int standings = 0;
        // A standing is said right before the results screen of the same round waits for a
        // key. At the end, a round that found no question left sorts once more before the
        // last screen, which the final results then follow.
        for (size_t m = 0; m + 1 < told.moments.size(); ++m) {
          const Moment &moment = told.moments[m];
          for (const std::string &line : moment.said) {
            if (line.compare(0, 6, "Stand ") != 0) continue;
            ++standings;
            EXPECT_EQ(resultEntries(moment.screen, game.classes), standingEntries(line))
                << moment.screen.text();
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
