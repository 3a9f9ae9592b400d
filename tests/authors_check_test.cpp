// SPDX-License-Identifier: MIT
// The authors' check: each warning on a small file that shows it, the faults, the notes on
// what the classes can reach, the summary and the status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "src/check.h"
#include "tests/harness.h"

namespace {

struct Checked {
  int status;
  std::vector<std::string> findings;  // the Fehler and Warnungen, without the file's name
  std::vector<std::string> notes;     // the Hinweise
  std::string summary;
};

// Checks `path`; every line of the report must begin with the name it was given.
Checked check(const std::string &path) {
  char *text = nullptr;
  size_t size = 0;
  FILE *out = open_memstream(&text, &size);
  Checked checked;
  checked.status = checkquiz(path.c_str(), out);
  std::fclose(out);
  std::istringstream lines(std::string(text, size));
  std::free(text);
  std::string line;
  while (std::getline(lines, line)) {
    EXPECT_EQ(0u, line.find(path + ":")) << line;
    line.erase(0, path.size() + 1);
    if (line.find(" Hinweis: ") != std::string::npos) {
      checked.notes.push_back(line);
    } else {
      if (!checked.summary.empty()) checked.findings.push_back(checked.summary);
      checked.summary = line;
    }
  }
  return checked;
}

std::string fixture(const std::string &name) {
  return TYPWAHL_CHECK_FIXTURES "/" + name;
}

struct FindingCase {
  const char *file;
  std::vector<std::string> findings;
  const char *summary;
  int status = 2;  // 1 with a Fehler
};

TEST(Check, EachFindingNamesItsLine) {
  const FindingCase cases[] = {
      {"unknown_name.dat",
       {"4: Warnung: der Name 'nord' passt zu keiner Klasse auf Zeile 1 und bringt keinen Punkt; "
        "nahe: 'Nord' (anders in Groß- und Kleinschreibung)",
        "6: Warnung: der Name 'Nrod' passt zu keiner Klasse auf Zeile 1 und bringt keinen Punkt; "
        "nahe: 'Nord' (ähnlich geschrieben)",
        "8: Warnung: der Name 'N ord' passt zu keiner Klasse auf Zeile 1 und bringt keinen "
        "Punkt; nahe: 'Nord' (anders in Leerzeichen)",
        "8: Warnung: der Name 'Os' passt zu keiner Klasse auf Zeile 1 und bringt keinen Punkt; "
        "nahe: 'Ost' (ähnlich geschrieben)",
        "8: Warnung: der Name 'X' passt zu keiner Klasse auf Zeile 1 und bringt keinen Punkt"},
       " 0 Fehler, 5 Warnungen, 1 Frage, 2 Klassen"},
      // Two edits are a typo from five letters on, not in four.
      {"spelling.dat",
       {"4: Warnung: der Name 'Sxnnx' passt zu keiner Klasse auf Zeile 1 und bringt keinen "
        "Punkt; nahe: 'Sonne' (ähnlich geschrieben)",
        "6: Warnung: der Name 'Wxnx' passt zu keiner Klasse auf Zeile 1 und bringt keinen Punkt"},
       " 0 Fehler, 2 Warnungen, 1 Frage, 2 Klassen"},
      {"prefix_class.dat",
       {"1: Warnung: der Klassenname 'Nord' ist der Anfang von 'Nordost': ein Name, der so "
        "beginnt, geht an die der beiden, die in der Ergebnisliste gerade vorne steht",
        "6: Warnung: den Namen 'Nordost' können mehrere Klassen bekommen: 'Nord', 'Nordost'; es "
        "bekommt die, die in der Ergebnisliste gerade vorne steht"},
       " 0 Fehler, 2 Warnungen, 1 Frage, 2 Klassen"},
      {"counter_prefix.dat",
       {"1: Warnung: der Klassenname 'Anzahl' ist ein Anfang von 'Anzahl Fragen': die Klasse "
        "wird wie der Fragenzähler gezeigt und bekommt bei jeder Antwort einen Punkt"},
       " 0 Fehler, 1 Warnung, 1 Frage, 2 Klassen"},
      {"empty_classes.dat",
       {"1: Warnung: ein leerer Klassenname (Zeile 1 ist leer) ist ein Anfang von 'Anzahl "
        "Fragen': die Klasse wird wie der Fragenzähler gezeigt und bekommt bei jeder Antwort "
        "einen Punkt"},
       " 0 Fehler, 1 Warnung, 1 Frage, 1 Klasse"},
      {"blanks.dat",
       {"1: Warnung: der Klassenname 'Nord ' hat ein Leerzeichen am Ende",
        "1: Warnung: der Klassenname ' Süd' hat ein Leerzeichen am Anfang",
        "4: Warnung: der Name 'Nord ' hat ein Leerzeichen am Ende",
        "6: Warnung: der Name ' Süd' hat ein Leerzeichen am Anfang"},
       " 0 Fehler, 4 Warnungen, 1 Frage, 2 Klassen"},
      // Two separators in a row start the next name with one; the names still match.
      {"semicolon.dat",
       {"1: Warnung: der Klassenname ';Ost' beginnt mit ';': zwei ';' hintereinander oder ein ';' "
        "am Zeilenanfang",
        "6: Warnung: der Name ';Ost' beginnt mit ';': zwei ';' hintereinander oder ein ';' am "
        "Zeilenanfang"},
       " 0 Fehler, 2 Warnungen, 1 Frage, 2 Klassen"},
      {"uncredited.dat",
       {"1: Warnung: keine Antwort bringt der Klasse 'West' einen Punkt"},
       " 0 Fehler, 1 Warnung, 1 Frage, 3 Klassen"},
      {"long_names.dat",
       {"1: Warnung: der Klassenname 'Kulturfreundinnen' hat 17 Zeichen: mehr als 14 laufen in "
        "die nächste Spalte der Ergebnisse",
        "1: Warnung: der Klassenname 'Sonnenanbeterinnen am Meer' hat 26 Zeichen und wird auf "
        "19 gekürzt: 'Sonnenanbeterinnen '"},
       " 0 Fehler, 2 Warnungen, 1 Frage, 2 Klassen"},
      // The empty line ends the question: the second answer and its class line are comments.
      {"stray_answer.dat",
       {"1: Warnung: keine Antwort bringt der Klasse 'Ost' einen Punkt",
        "6: Warnung: die Antwort steht außerhalb einer Frage und wird überlesen: meist eine "
        "Leerzeile zu viel davor"},
       " 0 Fehler, 2 Warnungen, 1 Frage, 2 Klassen"},
      // The overflow fixture's first question ends its prompt on row 20, just above the
      // results of nine classes; the second reaches row 21.
      {"overflow.dat",
       {"18: Warnung: die Frage reicht mit ihren Antworten und der Eingabe bis in Zeile 21 des "
        "Bildschirms, die Ergebnisse beginnen bei 9 Klassen in Zeile 21: sie werden "
        "überschrieben"},
       " 0 Fehler, 1 Warnung, 2 Fragen, 9 Klassen"},
      {"repeat.dat",
       {"8: Warnung: dieselbe Frage steht schon in Zeile 2"},
       " 0 Fehler, 1 Warnung, 2 Fragen, 2 Klassen"},
      {"latin1.dat",
       {"1: Warnung: die Datei ist nicht in UTF-8, ihre Umlaute sehen nach Latin-1 oder "
        "Windows-1252 aus und werden falsch gezeigt: die Datei als UTF-8 speichern"},
       " 0 Fehler, 1 Warnung, 1 Frage, 2 Klassen"},
      // A title on line 1, the classes below it.
      {"title_first.dat",
       {"1: Warnung: der Klassenname 'Wohin reisen Sie?' hat 17 Zeichen: mehr als 14 laufen in "
        "die nächste Spalte der Ergebnisse",
        "1: Warnung: die Namen unter den Antworten passen nicht zu Zeile 1, aber zu Zeile 2: die "
        "Klassen gehören in die erste Zeile der Datei, ein Titel darunter",
        "1: Warnung: keine Antwort bringt der Klasse 'Wohin reisen Sie?' einen Punkt",
        "6: Warnung: der Name 'Nord' passt zu keiner Klasse auf Zeile 1 und bringt keinen Punkt",
        "8: Warnung: der Name 'Ost' passt zu keiner Klasse auf Zeile 1 und bringt keinen Punkt"},
       " 0 Fehler, 5 Warnungen, 1 Frage, 1 Klasse"},
      // Answers after an empty one are not shown; the name twice on a line is one finding.
      {"empty_answer.dat",
       {"4: Warnung: der Name 'nord' passt zu keiner Klasse auf Zeile 1 und bringt keinen Punkt; "
        "nahe: 'Nord' (anders in Groß- und Kleinschreibung)",
        "5: Warnung: die Antwort ist leer: die Antworten nach ihr werden nicht gezeigt und "
        "können nicht gewählt werden",
        "9: Warnung: die Antwort ist leer"},
       " 0 Fehler, 3 Warnungen, 1 Frage, 2 Klassen"},
      // Each character once a line, however often it stands there.
      {"cp437_missing.dat",
       {"2: Warnung: das Zeichen '–' (U+2013) gibt es in CP437 nicht: es wird als '-' gezeigt",
        "5: Warnung: das Zeichen '„' (U+201E) gibt es in CP437 nicht: es wird als '\"' gezeigt",
        "5: Warnung: das Zeichen '“' (U+201C) gibt es in CP437 nicht: es wird als '\"' gezeigt",
        "7: Warnung: das Zeichen '€' (U+20AC) gibt es in CP437 nicht: es wird als '¿' gezeigt"},
       " 0 Fehler, 4 Warnungen, 1 Frage, 2 Klassen"},
      {"no_question.dat",
       {"1: Warnung: die Datei hat keine Frage: keine Zeile beginnt mit '?'"},
       " 0 Fehler, 1 Warnung, 0 Fragen, 2 Klassen"},
      // An answer in place of a class line is a warning, the line below it a fault.
      {"missing_classline.dat",
       {"1: Warnung: keine Antwort bringt der Klasse 'Nord' einen Punkt",
        "1: Warnung: keine Antwort bringt der Klasse 'Ost' einen Punkt",
        "4: Warnung: die Klassenzeile beginnt mit '!': fehlt die Klassenzeile der Antwort davor?",
        "5: Fehler: Antwort oder Leerzeile erwartet"},
       " 1 Fehler, 3 Warnungen, 1 Frage, 2 Klassen",
       1},
      // Every fault is listed, not only the first.
      {"faults.dat",
       {"5: Fehler: Antwort oder Leerzeile erwartet",
        "8: Fehler: Antwort erwartet (eine Zeile, die mit ! beginnt)"},
       " 2 Fehler, 0 Warnungen, 3 Fragen, 2 Klassen",
       1},
  };
  for (const FindingCase &c : cases) {
    Checked checked = check(fixture(c.file));
    EXPECT_EQ(c.findings, checked.findings) << c.file;
    EXPECT_EQ(c.summary, checked.summary) << c.file;
    EXPECT_EQ(c.status, checked.status) << c.file;
  }
}

TEST(Check, AFileThatCannotBeReadIsAFault) {
  harness::ScratchFolder folder;
  ASSERT_TRUE(std::filesystem::create_directory("ordner"));
  for (const char *name : {"fehlt.dat", "ordner"}) {
    Checked checked = check(name);
    EXPECT_EQ(1u, checked.findings.size()) << name;
    EXPECT_EQ(" 1 Fehler, 0 Warnungen, 0 Fragen, 0 Klassen", checked.summary) << name;
    EXPECT_EQ(1, checked.status) << name;
  }
  EXPECT_EQ(std::vector<std::string>{" Fehler: die Datei fehlt"}, check("fehlt.dat").findings);
  EXPECT_EQ(std::vector<std::string>{" Fehler: keine reguläre Datei"}, check("ordner").findings);
}

TEST(Check, TheNotesSayWhereEachClassCanScoreAndHowMuch) {
  // Nord: two names under one answer of the first question, one under the second's; Ost only
  // under the first; West never; Anzahl takes the counter row's point on every answer.
  harness::ScratchFolder folder;
  folder.write("q.dat",
               "Nord;Ost;West;Anzahl\n"
               "?Eins\n!a\nNord;Nord\n!b\nOst;Nordwest\n\n"
               "?Zwei\n!a\nNord\n!b\n\n");
  Checked checked = check("q.dat");
  const std::vector<std::string> expected = {
      "1: Hinweis: die Klasse 'Nord' kann in 2 von 2 Fragen Punkte bekommen, höchstens 3 Punkte",
      "1: Hinweis: die Klasse 'Ost' kann in 1 von 2 Fragen Punkte bekommen, höchstens 1 Punkt",
      "1: Hinweis: die Klasse 'West' kann in 0 von 2 Fragen Punkte bekommen, höchstens 0 Punkte",
      "1: Hinweis: die Klasse 'Anzahl' kann in 2 von 2 Fragen Punkte bekommen, höchstens 2 "
      "Punkte",
  };
  EXPECT_EQ(expected, checked.notes);
}

TEST(Check, FilesThatPlayAsWrittenGiveNoFinding) {
  const struct {
    const char *what;
    std::string bytes;
  } cases[] = {
      {"the manual's example",
       "Stadtmensch;Naturmensch\nEin kleines Beispiel. Diese Zeile ist ein Kommentar.\n\n"
       "?Wo verbringen Sie am liebsten den Sonntag?\n!Im Café und im Museum.\nStadtmensch\n"
       "!Im Wald oder am See.\nNaturmensch\n!Mal so, mal so.\nStadtmensch;Naturmensch\n\n"
       "?Was hören Sie morgens zuerst?\n!Die Straßenbahn.\nStadtmensch\n!Die Vögel.\n"
       "Naturmensch\n"},
      // CP437's umlauts are single bytes too, but not those of Latin-1.
      {"umlauts in CP437",
       "Nord;S\x81"
       "d\n?Wohin?\n!H\x94her\nNord\n!Tiefer\nS\x81"
       "d\n"},
      {"CR LF line ends and no last line end",
       "Nord;Ost\r\n?Wohin?\r\n!Hoch\r\nNord\r\n!Weit\r\nOst"},
      {"what follows a Ctrl-Z", "Nord;Ost\n?Wohin?\n!Hoch\nNord\n!Weit\nOst\n\x1A!Rest\nnord\n"},
      {"an empty class line and a class credited through a longer name",
       "Nord;Ost\n?Wohin?\n!Hoch\nNordpol\n!Weit\nOst\n!Egal\n\n"},
      // 14 characters fill the name's column of the results and no more.
      {"a class name of 14 characters",
       "Kulturfreundin;Ost\n?Wohin?\n!Ins Museum\nKulturfreundin\n!Weit\nOst\n"},
      // Two umlauts of each code page: a tie is no sign of Latin-1.
      {"as many Latin-1 letters as CP437 letters",
       "Nord;S\x81"
       "d\n?Wohin?\n!H\xf6her und w\xe4rmer\nNord\n!Tiefer\nS\x81"
       "d\n"},
  };
  for (const auto &c : cases) {
    harness::ScratchFolder folder;
    folder.write("q.dat", c.bytes);
    Checked checked = check("q.dat");
    EXPECT_EQ(std::vector<std::string>{}, checked.findings) << c.what;
    EXPECT_EQ(0, checked.status) << c.what;
  }
}

TEST(Check, TheSampleQuizIsClean) {
  Checked checked = check(TYPWAHL_SAMPLE);
  EXPECT_EQ(std::vector<std::string>{}, checked.findings);
  EXPECT_EQ(" 0 Fehler, 0 Warnungen, 11 Fragen, 4 Klassen", checked.summary);
  EXPECT_EQ(4u, checked.notes.size());
  EXPECT_EQ(0, checked.status);
}

// The overflow warning counts rows as the dialogue prints them: played, the first question's
// prompt stands on row 20 and the second's on row 21, where the results of nine classes begin.
TEST(Check, TheOverflowFixtureOverlapsTheResultsWhenPlayed) {
  std::FILE *in = std::fopen(fixture("overflow.dat").c_str(), "rb");
  ASSERT_NE(nullptr, in);
  std::string text;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, got);
  std::fclose(in);
  harness::Outcome outcome = harness::play(text, harness::keys("11"));
  ASSERT_EQ(2u, outcome.waits.size());
  std::vector<int> promptRows;
  for (const harness::Snapshot &wait : outcome.waits) {
    promptRows.push_back(wait.row);
    EXPECT_EQ(0u, wait.rows[wait.row - 1].find(" Antwort (0=Ende):"));
  }
  std::sort(promptRows.begin(), promptRows.end());
  EXPECT_EQ((std::vector<int>{20, 21}), promptRows);
}

}  // namespace
