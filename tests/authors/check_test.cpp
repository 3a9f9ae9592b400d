// SPDX-License-Identifier: MIT
// The authors' check: each warning on a small file that shows it, the faults, the notes on
// what the classes can reach, the summary and the status.
#include "src/authors/check.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "src/questionfile/fileidentity.h"
#include "tests/harness.h"

namespace {

struct Checked {
  int status;
  std::vector<std::string> findings;  // the Fehler and Warnungen, without the file's name
  std::vector<std::string> notes;     // the Hinweise
  std::string summary;
};

// The check's report on `path` as text, and its status.
std::string report(const std::string &path, int *status = nullptr,
                   const Tcheckoptions &options = Tcheckoptions()) {
  char *text = nullptr;
  size_t size = 0;
  FILE *out = open_memstream(&text, &size);
  const int got = checkquizzes({path.c_str()}, options, out);
  if (status != nullptr) *status = got;
  std::fclose(out);
  std::string report(text, size);
  std::free(text);
  return report;
}

// Checks `path`; every line of the report must begin with the name it was given.
Checked check(const std::string &path, const Tcheckoptions &options = Tcheckoptions()) {
  Checked checked;
  std::istringstream lines(report(path, &checked.status, options));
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
  int status;
};

TEST(Check, EachFindingNamesItsLine) {
  const FindingCase cases[] = {
      {"unknown_name.dat",
       {"4:1: Warnung: der Name 'nord' passt zu keiner Klasse in Zeile 1 und bringt keinen Punkt; "
        "vielleicht gemeint: 'Nord' (abweichende Groß-/Kleinschreibung) [name-ohne-klasse]",
        "6:11: Warnung: der Name 'Nrod' passt zu keiner Klasse in Zeile 1 und bringt keinen Punkt; "
        "vielleicht gemeint: 'Nord' (ähnlich geschrieben) [name-ohne-klasse]",
        "8:10: Warnung: der Name 'N ord' passt zu keiner Klasse in Zeile 1 und bringt keinen "
        "Punkt; vielleicht gemeint: 'Nord' (abweichende Leerzeichen) [name-ohne-klasse]",
        "8:16: Warnung: der Name 'Os' passt zu keiner Klasse in Zeile 1 und bringt keinen Punkt; "
        "vielleicht gemeint: 'Ost' (ähnlich geschrieben) [name-ohne-klasse]",
        "8:19: Warnung: der Name 'X' passt zu keiner Klasse in Zeile 1 und bringt keinen Punkt "
        "[name-ohne-klasse]"},
       " 0 Fehler, 5 Warnungen, 2 Hinweise, 1 Frage, 2 Klassen",
       kCheckWarnings},
      // A class written twice is one finding; the names it takes are no choice between two.
      {"class_twice.dat",
       {"1:6: Warnung: die Klasse 'Nord' steht zweimal in Zeile 1 (verglichen werden die ersten 19 "
        "Zeichen) [klasse-doppelt]"},
       " 0 Fehler, 1 Warnung, 0 Hinweise, 1 Frage, 3 Klassen",
       kCheckWarnings},
      // Two edits are a typo from five letters on, not in four.
      {"spelling.dat",
       {"4:7: Warnung: der Name 'Sxnnx' passt zu keiner Klasse in Zeile 1 und bringt keinen Punkt; "
        "vielleicht gemeint: 'Sonne' (ähnlich geschrieben) [name-ohne-klasse]",
        "6:6: Warnung: der Name 'Wxnx' passt zu keiner Klasse in Zeile 1 und bringt keinen Punkt "
        "[name-ohne-klasse]"},
       " 0 Fehler, 2 Warnungen, 0 Hinweise, 1 Frage, 2 Klassen",
       kCheckWarnings},
      {"prefix_class.dat",
       {"1:1: Warnung: der Klassenname 'Nord' ist der Anfang von 'Nordost': den Punkt für den "
        "Namen 'Nordost' bekommt die der beiden Klassen, die in der Ergebnisliste zu diesem "
        "Zeitpunkt weiter vorne steht [klasse-ist-anfang]",
        "6:1: Warnung: der Name 'Nordost' passt zu mehreren Klassen: 'Nord', 'Nordost'; den Punkt "
        "bekommt die, die in der Ergebnisliste zu diesem Zeitpunkt am weitesten vorne steht "
        "[name-mehrdeutig]"},
       " 0 Fehler, 2 Warnungen, 0 Hinweise, 1 Frage, 2 Klassen",
       kCheckWarnings},
      {"counter_prefix.dat",
       {"1:1: Warnung: der Klassenname 'Anzahl' ist der Anfang von 'Anzahl Fragen'; die Klasse "
        "wird deshalb wie die Zeile 'Anzahl Fragen' angezeigt und bekommt für jede Antwort einen "
        "Punkt [klasse-wie-zaehler]",
        "2: Warnung: die Frage hat nur eine Antwort: es gibt nichts zu wählen [eine-antwort]"},
       " 0 Fehler, 2 Warnungen, 0 Hinweise, 1 Frage, 2 Klassen",
       kCheckWarnings},
      {"empty_classes.dat",
       {"1:1: Warnung: Zeile 1 ist leer. Ein leerer Klassenname gilt als Anfang von 'Anzahl "
        "Fragen'; die Klasse wird deshalb wie die Zeile 'Anzahl Fragen' angezeigt und bekommt für "
        "jede Antwort einen Punkt [klasse-wie-zaehler]",
        "2: Warnung: die Frage hat nur eine Antwort: es gibt nichts zu wählen [eine-antwort]"},
       " 0 Fehler, 2 Warnungen, 0 Hinweise, 1 Frage, 1 Klasse",
       kCheckWarnings},
      {"blanks.dat",
       {"1:5: Warnung: der Klassenname 'Nord ' hat ein Leerzeichen am Ende [leerzeichen-am-ende]",
        "1:7: Warnung: der Klassenname ' Süd' hat ein Leerzeichen am Anfang [leerzeichen]",
        "6:1: Warnung: der Name ' Süd' hat ein Leerzeichen am Anfang [leerzeichen]"},
       " 0 Fehler, 3 Warnungen, 1 Hinweis, 1 Frage, 2 Klassen",
       kCheckWarnings},
      // Two separators in a row start the next name with one; the names still match.
      {"semicolon.dat",
       {"1:6: Warnung: der Klassenname ';Ost' beginnt mit ';': steht ';' doppelt oder am "
        "Zeilenanfang? [semikolon]",
        "6:1: Warnung: der Name ';Ost' beginnt mit ';': steht ';' doppelt oder am Zeilenanfang? "
        "[semikolon]"},
       " 0 Fehler, 2 Warnungen, 0 Hinweise, 1 Frage, 2 Klassen",
       kCheckWarnings},
      {"uncredited.dat",
       {"1:10: Warnung: keine Antwort bringt der Klasse 'West' einen Punkt [klasse-ohne-punkte]"},
       " 0 Fehler, 1 Warnung, 0 Hinweise, 1 Frage, 3 Klassen",
       kCheckWarnings},
      {"long_names.dat",
       {"1:1: Warnung: der Klassenname 'Kulturfreundinnen' hat 17 Zeichen: ab 15 Zeichen ragt der "
        "Eintrag in der Ergebnisliste in die nächste Spalte [klasse-zu-breit]",
        "1:19: Warnung: der Klassenname 'Sonnenanbeterinnen am Meer' hat 26 Zeichen und wird auf "
        "19 gekürzt: 'Sonnenanbeterinnen ' [klasse-zu-lang]"},
       " 0 Fehler, 2 Warnungen, 0 Hinweise, 1 Frage, 2 Klassen",
       kCheckWarnings},
      // The empty line ends the question: the second answer and its class line are comments.
      {"stray_answer.dat",
       {"1:6: Warnung: keine Antwort bringt der Klasse 'Ost' einen Punkt [klasse-ohne-punkte]",
        "2: Warnung: die Frage hat nur eine Antwort: es gibt nichts zu wählen [eine-antwort]",
        "6: Warnung: die Antwort gehört zu keiner Frage und wird übersprungen: meist steht davor "
        "eine Leerzeile zu viel [antwort-ausserhalb]"},
       " 0 Fehler, 3 Warnungen, 0 Hinweise, 1 Frage, 2 Klassen",
       kCheckWarnings},
      // The overflow fixture's first question ends its prompt on row 20, just above the
      // results of nine classes; the second reaches row 21.
      {"overflow.dat",
       {"18: Warnung: die Frage reicht mit ihren Antworten und der Eingabeaufforderung bis "
        "Bildschirmzeile 21, die Ergebnisliste beginnt bei 9 Klassen schon in Bildschirmzeile 21: "
        "die Frage überschreibt einen Teil der Ergebnisse [frage-zu-lang]"},
       " 0 Fehler, 1 Warnung, 7 Hinweise, 2 Fragen, 9 Klassen",
       kCheckWarnings},
      {"repeat.dat",
       {"8: Warnung: dieselbe Frage steht schon in Zeile 2 [frage-doppelt]"},
       " 0 Fehler, 1 Warnung, 0 Hinweise, 2 Fragen, 2 Klassen",
       kCheckWarnings},
      {"latin1.dat",
       {"1:7: Warnung: die Datei ist nicht UTF-8-kodiert; ihre Umlaute sehen nach Latin-1 oder "
        "Windows-1252 aus und werden falsch angezeigt: bitte die Datei als UTF-8 speichern "
        "[kodierung]"},
       " 0 Fehler, 1 Warnung, 0 Hinweise, 1 Frage, 2 Klassen",
       kCheckWarnings},
      // A title on line 1, the classes below it.
      {"title_first.dat",
       {"1: Warnung: die Namen unter den Antworten passen nicht zu Zeile 1, aber zu Zeile 2: die "
        "Klassen gehören in die erste Zeile der Datei, ein Titel erst in die Zeilen darunter; so "
        "bringt keine Antwort einer Klasse einen Punkt (und 4 weitere Stellen: Zeilen 6, 8, …) "
        "[titel-in-zeile-1]"},
       " 0 Fehler, 1 Warnung, 0 Hinweise, 1 Frage, 1 Klasse",
       kCheckWarnings},
      // Answers after an empty one are not shown; the name twice on a line is one finding.
      {"empty_answer.dat",
       {"4:6: Warnung: der Name 'nord' passt zu keiner Klasse in Zeile 1 und bringt keinen Punkt; "
        "vielleicht gemeint: 'Nord' (abweichende Groß-/Kleinschreibung) [name-ohne-klasse]",
        "5: Warnung: die Antwort ist leer: die folgenden Antworten werden nicht angezeigt und "
        "können nicht gewählt werden [leere-antwort]",
        "9: Warnung: die Antwort ist leer [leere-antwort]"},
       " 0 Fehler, 3 Warnungen, 1 Hinweis, 1 Frage, 2 Klassen",
       kCheckWarnings},
      // Each character once a line, however often it stands there.
      {"cp437_missing.dat",
       {"7:8: Warnung: das Zeichen '€' (U+20AC) gibt es in CP437 nicht: es wird als '¿' angezeigt "
        "[zeichen-fehlt]"},
       " 0 Fehler, 1 Warnung, 3 Hinweise, 1 Frage, 2 Klassen",
       kCheckWarnings},
      {"no_question.dat",
       {"1: Fehler: die Datei hat keine Frage: keine Zeile beginnt mit '?' [keine-frage]"},
       " 1 Fehler, 0 Warnungen, 0 Hinweise, 0 Fragen, 2 Klassen",
       kCheckFaults},
      {"joined_names.dat",
       {"1:9: Warnung: keine Antwort bringt der Klasse 'Kommunikativ' einen Punkt "
        "[klasse-ohne-punkte]",
        "1:31: Warnung: keine Antwort bringt der Klasse 'Systemnah' einen Punkt "
        "[klasse-ohne-punkte]",
        "4:8: Warnung: der Name 'Auditiv,Kommunikativ' bringt nur der Klasse 'Auditiv' einen "
        "Punkt, 'Kommunikativ' geht leer aus: Namen werden mit ';' getrennt [name-mit-trenner]",
        "6:9: Warnung: der Name 'Skripter Systemnah' bringt nur der Klasse 'Skripter' einen Punkt, "
        "'Systemnah' geht leer aus: Namen werden mit ';' getrennt [name-mit-trenner]",
        "8:9: Warnung: der Name 'Skripter und Systemnah' bringt nur der Klasse 'Skripter' einen "
        "Punkt, 'Systemnah' geht leer aus: Namen werden mit ';' getrennt [name-mit-trenner]",
        "10:8: Warnung: der Name 'Auditiv○Kommunikativ' bringt nur der Klasse 'Auditiv' einen "
        "Punkt, 'Kommunikativ' geht leer aus: Namen werden mit ';' getrennt [name-mit-trenner]"},
       " 0 Fehler, 6 Warnungen, 0 Hinweise, 1 Frage, 4 Klassen",
       kCheckWarnings},
      {"ctrl_z.dat",
       {"7:1: Warnung: ein Strg-Z (\\x1A) beendet hier die Datei für das Programm: 4 Zeilen danach "
        "mit 1 Frage werden nie gelesen [strg-z]"},
       " 0 Fehler, 1 Warnung, 0 Hinweise, 1 Frage, 2 Klassen",
       kCheckWarnings},
      {"controls.dat",
       {"2:4: Warnung: ein Nullbyte (\\x00): der Text endet für das Programm hier, der Rest der "
        "Zeile wird nicht angezeigt [steuerzeichen]",
        "3:4: Warnung: das Steuerzeichen \\x07 wird als '•' angezeigt [steuerzeichen]"},
       " 0 Fehler, 2 Warnungen, 0 Hinweise, 1 Frage, 2 Klassen",
       kCheckWarnings},
      {"blank_texts.dat",
       {"2: Warnung: die Frage besteht nur aus Leerzeichen [leere-frage]",
        "5: Warnung: die Antwort besteht nur aus Leerzeichen [leere-antwort]"},
       " 0 Fehler, 2 Warnungen, 0 Hinweise, 1 Frage, 2 Klassen",
       kCheckWarnings},
      {"last_answer.dat",
       {"1:6: Warnung: keine Antwort bringt der Klasse 'Ost' einen Punkt [klasse-ohne-punkte]",
        "5: Warnung: die letzte Antwort hat keine Klassenzeile: sie wird angezeigt, bringt aber "
        "keiner Klasse einen Punkt [klassenzeile-fehlt]"},
       " 0 Fehler, 2 Warnungen, 0 Hinweise, 1 Frage, 2 Klassen",
       kCheckWarnings},
      {"mixed_utf8.dat",
       {"2:27: Warnung: die Zeile ist nicht UTF-8-kodiert, 3 andere Zeilen dagegen schon: wegen "
        "solcher Zeilen wird die ganze Datei als CP437 gelesen und jeder Umlaut falsch angezeigt; "
        "bitte diese Zeilen korrigieren, nicht die ganze Datei umwandeln [kodierung-gemischt]"},
       " 0 Fehler, 1 Warnung, 0 Hinweise, 1 Frage, 2 Klassen",
       kCheckWarnings},
      {"cp1252.dat",
       {"3:12: Warnung: die Datei ist nicht UTF-8-kodiert; ihre Umlaute sehen nach Latin-1 oder "
        "Windows-1252 aus und werden falsch angezeigt: bitte die Datei als UTF-8 speichern "
        "[kodierung]"},
       " 0 Fehler, 1 Warnung, 0 Hinweise, 1 Frage, 2 Klassen",
       kCheckWarnings},
      {"blank_line.dat",
       {"5: Fehler: die Zeile enthält nur Leerzeichen: eine Leerzeile, die die Antworten beendet, "
        "muss ganz leer sein [leerzeile-nicht-leer]"},
       " 1 Fehler, 0 Warnungen, 0 Hinweise, 2 Fragen, 2 Klassen",
       kCheckFaults},
      {"missing_last_classline.dat",
       {"5: Fehler: der Antwort fehlt ihre Klassenzeile: die Leerzeile darunter (Zeile 6) gilt als "
        "ihre leere Klassenzeile und beendet die Antworten nicht [leerzeile-als-klassenzeile]"},
       " 1 Fehler, 0 Warnungen, 0 Hinweise, 2 Fragen, 2 Klassen",
       kCheckFaults},
      {"line1_commas.dat",
       {"1:5: Warnung: die Klassennamen in Zeile 1 sind mit ',' getrennt: Klassennamen werden mit "
        "';' getrennt; so bringt keine Antwort einer Klasse einen Punkt (und 3 weitere Stellen: "
        "Zeilen 4, 6, …) [trenner-zeile-1]",
        "7: Fehler: Antwort oder Leerzeile erwartet [antwort-oder-leerzeile]",
        "7: Fehler: die Frage hat keine Antwort (eine Zeile mit '?' am Anfang ist immer eine "
        "Frage, nie ein Kommentar) [frage-ohne-antwort]"},
       " 2 Fehler, 1 Warnung, 0 Hinweise, 2 Fragen, 1 Klasse",
       kCheckFaults},
      {"eight_answers.dat",
       {"1:1: Warnung: der Klassenname 'A' ist der Anfang von 'Anzahl Fragen'; die Klasse wird "
        "deshalb wie die Zeile 'Anzahl Fragen' angezeigt und bekommt für jede Antwort einen Punkt "
        "[klasse-wie-zaehler]",
        "2: Warnung: alle Antworten der Frage bringen denselben Klassen Punkte: die Wahl ändert "
        "nichts [keine-wahl]",
        "17: Fehler: mehr als 7 Antworten [zu-viele-antworten]"},
       " 1 Fehler, 2 Warnungen, 0 Hinweise, 2 Fragen, 2 Klassen",
       kCheckFaults},
      {"line1_case.dat",
       {"1: Warnung: die Namen unter den Antworten weichen von den Klassennamen in Zeile 1 nur in "
        "der Groß-/Kleinschreibung ab: beim Vergleich wird zwischen Groß- und Kleinschreibung "
        "unterschieden; so bringt keine Antwort einer Klasse einen Punkt (und 7 weitere Stellen: "
        "Zeilen 4, 6, 10, …) [gross-klein-zeile-1]"},
       " 0 Fehler, 1 Warnung, 0 Hinweise, 2 Fragen, 3 Klassen",
       kCheckWarnings},
      {"line1_tabs.dat",
       {"1:5: Warnung: die Klassennamen in Zeile 1 sind mit Tabulatoren getrennt: Klassennamen "
        "werden mit ';' getrennt; so bringt keine Antwort einer Klasse einen Punkt (und 3 weitere "
        "Stellen: Zeilen 4, 6, …) [trenner-zeile-1]"},
       " 0 Fehler, 1 Warnung, 0 Hinweise, 1 Frage, 1 Klasse",
       kCheckWarnings},
      // An answer in place of a class line is a warning, the line below it a fault.
      {"missing_classline.dat",
       {"1:1: Warnung: keine Antwort bringt der Klasse 'Nord' einen Punkt [klasse-ohne-punkte]",
        "1:6: Warnung: keine Antwort bringt der Klasse 'Ost' einen Punkt [klasse-ohne-punkte]",
        "2: Warnung: die Frage hat nur eine Antwort: es gibt nichts zu wählen [eine-antwort]",
        "4: Warnung: die Klassenzeile beginnt mit '!': fehlt die Klassenzeile der Antwort davor? "
        "[klassenzeile-fehlt]",
        "5: Fehler: Antwort oder Leerzeile erwartet [antwort-oder-leerzeile]"},
       " 1 Fehler, 4 Warnungen, 0 Hinweise, 1 Frage, 2 Klassen",
       kCheckFaults},
      // Every fault is listed, not only the first; a question with an empty line below it is
      // named at the question line.
      {"faults.dat",
       {"2: Warnung: die Frage hat nur eine Antwort: es gibt nichts zu wählen [eine-antwort]",
        "5: Fehler: Antwort oder Leerzeile erwartet [antwort-oder-leerzeile]",
        "7: Fehler: die Frage hat keine Antwort (eine Zeile mit '?' am Anfang ist immer eine "
        "Frage, nie ein Kommentar) [frage-ohne-antwort]"},
       " 2 Fehler, 1 Warnung, 0 Hinweise, 3 Fragen, 2 Klassen",
       kCheckFaults},
      // A correct quiz citing laws: characters typed as themselves are no controls.
      {"law.dat", {}, " 0 Fehler, 0 Warnungen, 0 Hinweise, 2 Fragen, 2 Klassen", kCheckClean},
      // A correct quiz with lists of bullets and arrows.
      {"bullets.dat", {}, " 0 Fehler, 0 Warnungen, 0 Hinweise, 2 Fragen, 2 Klassen", kCheckClean},
      // A correct quiz in balance: nothing is said about what the classes reach.
      {"balanced.dat", {}, " 0 Fehler, 0 Warnungen, 0 Hinweise, 4 Fragen, 4 Klassen", kCheckClean},
      // One class reachable in far fewer questions than the others.
      {"reach.dat", {}, " 0 Fehler, 0 Warnungen, 1 Hinweis, 9 Fragen, 4 Klassen", kCheckClean},
      // Nothing to choose: a Warnung, as the choice of the player is all a quiz is.
      {"one_answer.dat",
       {"8: Warnung: die Frage hat nur eine Antwort: es gibt nichts zu wählen [eine-antwort]"},
       " 0 Fehler, 1 Warnung, 0 Hinweise, 2 Fragen, 2 Klassen",
       kCheckWarnings},
      // A block copied with its class lines: the choice changes nothing.
      {"same_credits.dat",
       {"8: Warnung: alle Antworten der Frage bringen denselben Klassen Punkte: die Wahl ändert "
        "nichts [keine-wahl]"},
       " 0 Fehler, 1 Warnung, 0 Hinweise, 2 Fragen, 2 Klassen",
       kCheckWarnings},
      // Saved as the Windows editor's 'Unicode': nothing of the file plays.
      {"utf16.dat",
       {" Fehler: die Datei ist in UTF-16 gespeichert (im Windows-Editor 'Unicode' genannt) und "
        "wird so nicht gelesen: bitte als UTF-8 speichern (im Editor unter 'Speichern unter' die "
        "Codierung 'UTF-8' wählen) [utf-16]"},
       " 1 Fehler, 0 Warnungen, 0 Hinweise, 0 Fragen, 0 Klassen",
       kCheckFaults},
      // UTF-16 without its mark: every second byte is a zero byte.
      {"utf16_nomark.dat",
       {" Fehler: die Datei ist in UTF-16 gespeichert (im Windows-Editor 'Unicode' genannt) und "
        "wird so nicht gelesen: bitte als UTF-8 speichern (im Editor unter 'Speichern unter' die "
        "Codierung 'UTF-8' wählen) [utf-16]"},
       " 1 Fehler, 0 Warnungen, 0 Hinweise, 0 Fragen, 0 Klassen",
       kCheckFaults},
      // The empty line is named, not the question above it.
      {"empty_after_question.dat",
       {"3: Fehler: die Leerzeile trennt die Frage in Zeile 2 von ihren Antworten: sie muss weg "
        "[leerzeile-vor-antwort]"},
       " 1 Fehler, 0 Warnungen, 0 Hinweise, 1 Frage, 2 Klassen",
       kCheckFaults},
      // A question written without its '?': named at that line.
      {"missing_mark.dat",
       {"8: Warnung: fehlt am Zeilenanfang das '?' der Frage? Die Antworten darunter gehören zu "
        "keiner Frage und werden übersprungen [fragezeichen-fehlt]"},
       " 0 Fehler, 1 Warnung, 0 Hinweise, 1 Frage, 2 Klassen",
       kCheckWarnings},
      // Two files joined: the second's byte-order mark hides its first question.
      {"joined.dat",
       {"7: Fehler: Antwort oder Leerzeile erwartet [antwort-oder-leerzeile]",
        "7:1: Warnung: unsichtbares Byte-Order-Zeichen (U+FEFF), wohl vom Anfang einer angehängten "
        "Datei: die Zeile beginnt deshalb nicht mit '?', und die Frage wird übersprungen; bitte "
        "das Zeichen löschen [byte-order-zeichen]"},
       " 1 Fehler, 1 Warnung, 0 Hinweise, 1 Frage, 2 Klassen",
       kCheckFaults},
      // A CP437 file with one UTF-8 line: that line is named.
      {"cp437_few_utf8.dat",
       {"5:8: Warnung: die Zeile ist UTF-8-kodiert, 7 andere Zeilen dagegen nicht: die Datei wird "
        "als CP437 gelesen, und die Umlaute dieser Zeile werden falsch angezeigt; bitte diese "
        "Zeilen korrigieren [kodierung-gemischt]"},
       " 0 Fehler, 1 Warnung, 0 Hinweise, 2 Fragen, 2 Klassen",
       kCheckWarnings},
      // A tab before '!', and a line of a tab alone, named as tabs.
      {"tabs.dat",
       {"3: Fehler: Tabulator am Zeilenanfang: die Zeile beginnt deshalb nicht mit '!' und ist "
        "keine Antwort [tabulator-am-zeilenanfang]",
        "13: Fehler: die Zeile enthält nur Leerzeichen oder Tabulatoren: eine Leerzeile, die die "
        "Antworten beendet, muss ganz leer sein [leerzeile-nicht-leer]"},
       " 2 Fehler, 0 Warnungen, 0 Hinweise, 3 Fragen, 2 Klassen",
       kCheckFaults},
      // A tab before '?' outside every block.
      {"tab_question.dat",
       {"8: Warnung: Tabulator am Zeilenanfang: die Zeile beginnt deshalb nicht mit '?', und die "
        "Antworten darunter gehören zu keiner Frage [frage-eingerueckt]"},
       " 0 Fehler, 1 Warnung, 0 Hinweise, 1 Frage, 2 Klassen",
       kCheckWarnings},
      // A placeholder '???' where the class line belongs.
      {"classline_question.dat",
       {"1:1: Warnung: keine Antwort bringt der Klasse 'Nord' einen Punkt [klasse-ohne-punkte]",
        "4: Warnung: die Klassenzeile beginnt mit '?' und beginnt damit zugleich eine neue Frage: "
        "bitte hier die Klassennamen der Antwort eintragen [klassenzeile-mit-fragezeichen]"},
       " 0 Fehler, 2 Warnungen, 0 Hinweise, 2 Fragen, 2 Klassen",
       kCheckWarnings},
      // A no-break space in a class name of line 1, named where it stands.
      {"nbsp_class.dat",
       {"1:1: Warnung: keine Antwort bringt der Klasse 'Nord Ost' einen Punkt [klasse-ohne-punkte]",
        "1:5: Warnung: im Namen steht ein geschütztes Leerzeichen (U+00A0), kein gewöhnliches: "
        "bitte hier durch ein Leerzeichen ersetzen [unsichtbares-zeichen]",
        "4:1: Warnung: der Name 'Nord Ost' passt zu keiner Klasse in Zeile 1 und bringt keinen "
        "Punkt; vielleicht gemeint: 'Nord Ost' (in Zeile 1 steht im Klassennamen ein Zeichen, das "
        "wie ein Leerzeichen oder gar nicht zu sehen ist) [name-ohne-klasse]"},
       " 0 Fehler, 3 Warnungen, 0 Hinweise, 1 Frage, 2 Klassen",
       kCheckWarnings},
      // A zero-width space and a soft hyphen in names, each named where it stands.
      {"invisible_name.dat",
       {"1:1: Warnung: keine Antwort bringt der Klasse 'Nordost' einen Punkt [klasse-ohne-punkte]",
        "1:9: Warnung: keine Antwort bringt der Klasse 'Süd' einen Punkt [klasse-ohne-punkte]",
        "4:1: Warnung: der Name 'Nord¿ost' passt zu keiner Klasse in Zeile 1 und bringt keinen "
        "Punkt; vielleicht gemeint: 'Nordost' (im Namen steht ein Zeichen, das wie ein Leerzeichen "
        "oder gar nicht zu sehen ist) [name-ohne-klasse]",
        "4:5: Warnung: im Namen steht ein Leerzeichen ohne Breite (U+200B), das nicht zu sehen "
        "ist: bitte hier löschen [unsichtbares-zeichen]",
        "6:1: Warnung: der Name 'S¿üd' passt zu keiner Klasse in Zeile 1 und bringt keinen Punkt; "
        "vielleicht gemeint: 'Süd' (im Namen steht ein Zeichen, das wie ein Leerzeichen oder gar "
        "nicht zu sehen ist) [name-ohne-klasse]",
        "6:2: Warnung: im Namen steht ein weiches Trennzeichen (U+00AD), das nicht zu sehen ist: "
        "bitte hier löschen [unsichtbares-zeichen]"},
       " 0 Fehler, 6 Warnungen, 0 Hinweise, 1 Frage, 2 Klassen",
       kCheckWarnings},
      // An empty line 1 with the classes on line 2.
      {"empty_line1.dat",
       {"1: Warnung: Zeile 1 ist leer, die Klassen stehen erst in Zeile 2: sie gehören in die "
        "erste Zeile der Datei (und 1 weitere Stelle: Zeile 3) [zeile-1-leer]"},
       " 0 Fehler, 1 Warnung, 0 Hinweise, 1 Frage, 1 Klasse",
       kCheckWarnings},
      // A name cut short: the class it begins is suggested.
      {"name_prefix.dat",
       {"1:1: Warnung: keine Antwort bringt der Klasse 'Wattenmeer' einen Punkt "
        "[klasse-ohne-punkte]",
        "4:1: Warnung: der Name 'Watt' passt zu keiner Klasse in Zeile 1 und bringt keinen Punkt; "
        "vielleicht gemeint: 'Wattenmeer' (der Anfang dieses Klassennamens) [name-ohne-klasse]"},
       " 0 Fehler, 2 Warnungen, 0 Hinweise, 1 Frage, 2 Klassen",
       kCheckWarnings},
      // A blank after ';' is one finding, not two.
      {"blank_after_semicolon.dat",
       {"4:6: Warnung: der Name ' Ost' hat ein Leerzeichen am Anfang und bringt deshalb der Klasse "
        "'Ost' keinen Punkt [leerzeichen]"},
       " 0 Fehler, 1 Warnung, 0 Hinweise, 1 Frage, 2 Klassen",
       kCheckWarnings},
      // A blank after ';' in line 1: one finding there, none under the answers.
      {"blank_in_line1.dat",
       {"1:6: Warnung: der Klassenname ' Ost' hat ein Leerzeichen am Anfang: die Namen unter den "
        "Antworten passen deshalb nicht zu ihr [leerzeichen]"},
       " 0 Fehler, 1 Warnung, 0 Hinweise, 1 Frage, 2 Klassen",
       kCheckWarnings},
      // A silencing comment with a typo, one in another form, one for a Fehler.
      {"silencers.dat",
       {"2: Warnung: die Regel-ID 'reichweit' gibt es nicht, der Kommentar schaltet sie nicht ab; "
        "vielleicht gemeint: 'reichweite' [unbekannte-id]",
        "4: Warnung: die Regel 'zeile-zu-lang' meldet einen Fehler, und ein Fehler lässt sich "
        "nicht abschalten [fehler-nicht-abschaltbar]"},
       " 0 Fehler, 2 Warnungen, 1 Hinweis, 1 Frage, 2 Klassen",
       kCheckWarnings},
  };
  for (const FindingCase &c : cases) {
    Checked checked = check(fixture(c.file));
    EXPECT_EQ(c.findings, checked.findings) << c.file;
    EXPECT_EQ(c.summary, checked.summary) << c.file;
    EXPECT_EQ(c.status, checked.status) << c.file;
  }
}

// The slips of a few lines, each where the check finds it, and what it must not claim.
TEST(Check, EachSlipOnAFewLines) {
  const struct {
    const char *what;
    std::string bytes;
    std::vector<std::string> findings;
  } cases[] = {
      {"a name in other case, its umlaut folded too",
       "\xC3\x9C"
       "bermut;Ost\n?Wohin\n!a\n\xC3\xBC"
       "bermut\n!b\nOst\n",
       {"1:1: Warnung: keine Antwort bringt der Klasse 'Übermut' einen Punkt [klasse-ohne-punkte]",
        "4:1: Warnung: der Name 'übermut' passt zu keiner Klasse in Zeile 1 und bringt keinen "
        "Punkt; vielleicht gemeint: 'Übermut' (abweichende Groß-/Kleinschreibung) "
        "[name-ohne-klasse]"}},
      // 19 characters are kept whole: too wide for the results' column, but not cut.
      {"a class name of 19 characters",
       "Neunzehn Zeichen la;Ost\n?Wohin\n!a\nNeunzehn Zeichen la\n!b\nOst\n",
       {"1:1: Warnung: der Klassenname 'Neunzehn Zeichen la' hat 19 Zeichen: ab 15 Zeichen ragt "
        "der Eintrag in der Ergebnisliste in die nächste Spalte [klasse-zu-breit]"}},
      // The dialogue shows the first answer whatever it holds, and the ones after it.
      {"an empty first answer",
       "Nord;Ost\n?Wohin\n!\nNord\n!Weit\nOst\n",
       {"3: Warnung: die Antwort ist leer [leere-antwort]"}},
      {"a tab in a question and in an answer",
       "Nord;Ost\n?Wo\thin\n!Ho\tch\nNord\n!b\nOst\n",
       {"2:4: Warnung: der Tabulator (\\x09) wird als Leerzeichen angezeigt (und 1 weitere Stelle: "
        "Zeile 3) [steuerzeichen]"}},
      {"a control character on line 1",
       "Nord\x01;Ost\n?Wohin\n!a\nNord\x01\n!b\nOst\n",
       {"1:5: Warnung: das Steuerzeichen \\x01 wird als '☺' angezeigt [steuerzeichen]"}},
      // The rest of the line it stands in is lost, and each line after it.
      {"a Ctrl-Z inside a line",
       "Nord;Ost\n?Wohin?\n!Hoch\nNord\n!Weit\nOst\x1Amehr\n?Neu\n!Ja\nNord\n",
       {"6:4: Warnung: ein Strg-Z (\\x1A) beendet hier die Datei für das Programm: 4 Zeilen "
        "danach mit 1 Frage werden nie gelesen [strg-z]"}},
      {"a question without its '?' under line 1",
       "Nord;Ost\nWohin?\n!Hoch\nNord\n!Weit\nOst\n\n?Woher?\n!Von hier\nNord\n!Von dort\nOst\n",
       {"2: Warnung: fehlt am Zeilenanfang das '?' der Frage? Die Antworten darunter gehören zu "
        "keiner Frage und werden übersprungen [fragezeichen-fehlt]"}},
      // More empty lines than one read of the file holds: each counts.
      {"a character after many empty lines",
       "Nord;Ost\n" + std::string(70000, '\n') + "?Wohin\n!H\xE2\x82\xAC\nNord\n!b\nOst\n",
       {"70003:3: Warnung: das Zeichen '€' (U+20AC) gibt es in CP437 nicht: es wird als '¿' "
        "angezeigt [zeichen-fehlt]"}},
      {"a Latin-1 sharp s alone",
       "Nord;Ost\n?Gro\xDF?\n!a\nNord\n!b\nOst\n",
       {"2:5: Warnung: die Datei ist nicht UTF-8-kodiert; ihre Umlaute sehen nach Latin-1 oder "
        "Windows-1252 aus und werden falsch angezeigt: bitte die Datei als UTF-8 speichern "
        "[kodierung]"}},
  };
  for (const auto &c : cases) {
    harness::ScratchFolder folder;
    folder.write("q.dat", c.bytes);
    Checked checked = check("q.dat");
    EXPECT_EQ(c.findings, checked.findings) << c.what;
    EXPECT_EQ(kCheckWarnings, checked.status) << c.what;
  }
}

// The questions beyond the 500th are one fault, listed once; their answers are no answers
// outside a question.
TEST(Check, QuestionsBeyondTheLimitAreOneFault) {
  harness::ScratchFolder folder;
  std::string text = "Nord;Ost\n";
  for (int q = 0; q < 502; ++q) text += "?Frage " + std::to_string(q) + "\n!a\nNord\n!b\nOst\n\n";
  folder.write("q.dat", text);
  Checked checked = check("q.dat");
  const std::vector<std::string> expected = {
      "3002: Fehler: mehr als 500 Fragen (und 1 weitere Stelle: Zeile 3008) [zu-viele-fragen]"};
  EXPECT_EQ(expected, checked.findings);
  EXPECT_EQ(kCheckFaults, checked.status);
}

// The list is cut to its first 1,000 findings by line when it reaches 2,000: a fault added at
// that moment, and cut, leaves its "noticed here" line on no other finding. 1,999 names that
// credit nothing come first, then an answer whose class line is missing, noticed two lines on.
TEST(Check, AFindingNoticedElsewhereKeepsItsNoticeThroughTheCut) {
  harness::ScratchFolder folder;
  std::string text = "K\n";
  for (int name = 0; name < 1999;) {
    text += "?F" + std::to_string(name) + "\n";
    for (int answer = 0; answer < 7 && name < 1999; ++answer) {
      text += "!x" + std::to_string(answer) + "\n";
      for (int k = 0; k < 13 && name < 1999; ++k, ++name) text += "a" + std::to_string(name) + ";";
      text += "\n";
    }
    text += "\n";
  }
  folder.write("q.dat", text + "?G\n!a\nK\n!b\n\n?H\n!c\nK\n");
  Tcheckoptions quiet;
  quiet.quiet = true;  // no Hinweis counts towards the cut
  Checked checked = check("q.dat", quiet);
  EXPECT_EQ(std::vector<std::string>{}, checked.notes);
  EXPECT_EQ(" 1 Fehler, 1999 Warnungen, 0 Hinweise, 24 Fragen, 1 Klasse", checked.summary);
}

// The column of a character is counted in characters, whatever stands before it on the line:
// runs of ASCII and umlauts of every length, so that the character falls on each place of the
// words of eight bytes that the reading takes at once, a two-byte character across their ends.
TEST(Check, AColumnCountsTheCharactersBeforeIt) {
  struct Case {
    const char *before;  // repeated from none to 17 times
    int characters;      // the characters of one `before`
    const char *at;      // the character whose column is told
    const char *finding;
  };
  const Case cases[] = {
      {"a", 1, "\xC5\x82", "Warnung: das Zeichen '\xC5\x82' (U+0142)"},
      {"\xC3\xA4", 1, "\xC5\x82", "Warnung: das Zeichen '\xC5\x82' (U+0142)"},
      {"a\xC3\xB6", 2, "\xC5\x82", "Warnung: das Zeichen '\xC5\x82' (U+0142)"},
      {"ab \xC3\x9F", 4, "\xE2\x82\xAC", "Warnung: das Zeichen '\xE2\x82\xAC' (U+20AC)"},
      {"\xC3\x9C\xC3\x9C\xC3\x9Cxyz", 6, "\xE2\x80\x93",
       "Hinweis: das Zeichen '\xE2\x80\x93' (U+2013)"},
      {"\xC3\xBCx", 2, "\x01", "Warnung: das Steuerzeichen \\x01"},
      {"abc", 3, "\x7F", "Warnung: das Steuerzeichen \\x7F"},
      {"\xC3\xA4", 1, "\x1F", "Warnung: das Steuerzeichen \\x1F"},
  };
  harness::ScratchFolder folder;
  for (const Case &c : cases) {
    for (int times = 0; times < 18; ++times) {
      std::string line = "!";
      for (int i = 0; i < times; ++i) line += c.before;
      folder.write("c.dat", "Nord;Ost\n?Wohin\n" + line + c.at + "\xC3\xA4 Ende\nNord\n");
      const std::string column = std::to_string(2 + times * c.characters);
      const std::string text = report("c.dat");
      EXPECT_NE(std::string::npos, text.find("c.dat:3:" + column + ": " + c.finding))
          << c.before << " " << times << " times:\n"
          << text;
    }
  }
}

// The findings come in the order of their lines, as a compiler's do, the ones about the whole
// file worked out last among them; and quiet, a file without Fehler or Warnung is not named.
TEST(Check, FindingsComeInLineOrderAndQuietACleanFileSaysNothing) {
  harness::ScratchFolder folder;
  // Ost can score in one of four questions, the first, which has one answer.
  folder.write("q.dat",
               "Nord;Ost;West\n?Eins\n!a\nOst\n\n?Zwei\n!a\nNord\n!b\nWest\n\n?Drei\n!a\nNord\n"
               "!b\nWest\n\n?Vier\n!a\nWest\n!b\nNord\n");
  const std::string text = report("q.dat");
  EXPECT_EQ(0u, text.find("q.dat:1:6: Hinweis: ")) << text;
  EXPECT_NE(std::string::npos, text.find("\nq.dat:2: Warnung: ")) << text;
  EXPECT_LT(text.find("q.dat:1:6: Hinweis: "), text.find("q.dat:2: Warnung: ")) << text;
  Tcheckoptions quiet;
  quiet.quiet = true;
  int status = -1;
  EXPECT_EQ(
      "q.dat:2: Warnung: die Frage hat nur eine Antwort: es gibt nichts zu wählen "
      "[eine-antwort]\nq.dat: 0 Fehler, 1 Warnung, 0 Hinweise, 4 Fragen, 3 Klassen\n",
      report("q.dat", &status, quiet));
  EXPECT_EQ(kCheckWarnings, status);
  EXPECT_EQ("", report(fixture("reach.dat"), &status, quiet));
  EXPECT_EQ(kCheckClean, status);
}

// In JSON a Fehler has its id, as in text, so that a tool can tell the reasons apart.
TEST(Check, AFehlerHasItsIdInJson) {
  harness::ScratchFolder folder;
  folder.write("q.dat", "Nord;Ost\n?Wohin?\nHoch\n");
  Tcheckoptions json;
  json.json = true;
  int status = -1;
  const std::string text = report("q.dat", &status, json);
  EXPECT_NE(std::string::npos,
            text.find("\"line\":3,\"severity\":\"error\",\"id\":\"antwort-erwartet\""))
      << text;
  EXPECT_EQ(std::string::npos, text.find("\"id\":null")) << text;
  EXPECT_EQ(kCheckFaults, status);
}

// A backslash is escaped in the safe form, so that a name typed as "lit\x1B.dat" and one holding a
// real ESC print differently, in text and in JSON; so does a backslash in the file's own text.
TEST(Check, ATypedEscapeAndTheControlItNamesPrintDifferently) {
  harness::ScratchFolder folder;
  const std::string quiz = "Nord;Ost\n?Wohin?\n!a\nNord\n!b\nW\\est\n";
  folder.write("lit\\x1B.dat", quiz);
  folder.write("lit\x1B.dat", quiz);
  Tcheckoptions json;
  json.json = true;
  const struct {
    const char *name;
    const char *inText;  // how a line of the text form begins
    const char *inJson;
  } cases[] = {
      {"lit\\x1B.dat", "lit\\\\x1B.dat:", "{\"file\":\"lit\\\\\\\\x1B.dat\","},
      {"lit\x1B.dat", "lit\\x1B.dat:", "{\"file\":\"lit\\\\x1B.dat\","},
  };
  for (const auto &c : cases) {
    const std::string text = report(c.name);
    EXPECT_EQ(0u, text.find(c.inText)) << text;
    EXPECT_NE(std::string::npos,
              text.find("\n" + std::string(c.inText) + "6:1: Warnung: der Name 'W\\\\est' passt"))
        << text;
    const std::string document = report(c.name, nullptr, json);
    EXPECT_NE(std::string::npos, document.find(c.inJson)) << document;
    EXPECT_NE(std::string::npos, document.find("\"message\":\"der Name 'W\\\\\\\\est' passt"))
        << document;
  }
}

// A file that cannot be read is one Fehler that says why, as play says it.
TEST(Check, AFileThatCannotBeReadIsAFault) {
  harness::ScratchFolder folder;
  ASSERT_TRUE(std::filesystem::create_directory("ordner"));
  folder.write("datei.dat", "Nord;Ost\n");
  std::filesystem::create_symlink("schleife", "schleife");
  const std::string tooLong(300, 'n');
  const struct {
    std::string name;
    const char *finding;
  } cases[] = {
      {"fehlt.dat", " Fehler: Datei nicht gefunden [datei-fehlt]"},
      {"ordner", " Fehler: ist ein Ordner, keine Datei [ordner]"},
      {"schleife", " Fehler: nicht lesbar: zu viele symbolische Verknüpfungen [nicht-lesbar]"},
      {"datei.dat/q.dat",
       " Fehler: nicht lesbar: ein Teil des Pfades ist kein Ordner [nicht-lesbar]"},
      {tooLong, " Fehler: nicht lesbar: Name zu lang [nicht-lesbar]"},
  };
  for (const auto &c : cases) {
    Checked checked = check(c.name);
    EXPECT_EQ(std::vector<std::string>{c.finding}, checked.findings) << c.name;
    EXPECT_EQ(" 1 Fehler, 0 Warnungen, 0 Hinweise, 0 Fragen, 0 Klassen", checked.summary);
    EXPECT_EQ(kCheckFaults, checked.status) << c.name;
  }
}

// Standard input is checked from where it stands: a plain file given there after a title
// read by someone else is the quiz below it.
TEST(Check, StandardInputIsCheckedFromWhereItStands) {
  harness::ScratchFolder folder;
  const std::string title = "Ein Titel\n";
  folder.write("q.dat", title + "Nord;Ost\n?Wohin?\n!Hoch\nNord\n!Weit\nOst\n");
  const int saved = dup(STDIN_FILENO);
  for (const off_t at : {off_t{0}, static_cast<off_t>(title.size())}) {
    const int fd = open("q.dat", O_RDONLY);
    ASSERT_EQ(at, lseek(fd, at, SEEK_SET));
    dup2(fd, STDIN_FILENO);
    close(fd);
    Checked checked = check("-");
    EXPECT_EQ(at == 0 ? kCheckWarnings : kCheckClean, checked.status) << "from byte " << at;
    EXPECT_EQ(at == 0 ? 1u : 0u, checked.findings.size()) << "from byte " << at;
  }
  dup2(saved, STDIN_FILENO);
  close(saved);
}

// The notes on what the classes reach: a class that can score in far fewer questions than the
// others, and one that never scores alone.
TEST(Check, TheNotesSayWhichClassReachesFarLess) {
  // Ost scores only in the first question, and only with Nord, through 'Nordwest'.
  harness::ScratchFolder folder;
  folder.write(
      "q.dat",
      "Nord;Ost;West\n?Eins\n!a\nNord;Nord\n!b\nOst;Nordwest\n\n?Zwei\n!a\nNord\n!b\nWest\n\n"
      "?Drei\n!a\nNord\n!b\nWest\n\n?Vier\n!a\nWest\n!b\nNord\n");
  Checked checked = check("q.dat");
  const std::vector<std::string> expected = {
      "1:6: Hinweis: die Klasse 'Ost' kann nie allein vorne stehen: jede Antwort, die ihr einen "
      "Punkt bringt, bringt auch der Klasse 'Nord' einen Punkt [klasse-nie-allein]",
      "1:6: Hinweis: die Klasse 'Ost' kann nur in 1 von 4 Fragen Punkte bekommen, höchstens 1 "
      "Punkt; mindestens die Hälfte der Klassen kann es in 3 oder mehr [reichweite]",
  };
  EXPECT_EQ(expected, checked.notes);
  EXPECT_EQ(" 0 Fehler, 0 Warnungen, 2 Hinweise, 4 Fragen, 3 Klassen", checked.summary);
  EXPECT_EQ(kCheckClean, checked.status);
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
      {"a Ctrl-Z at the end, as old editors write it",
       "Nord;Ost\n?Wohin?\n!Hoch\nNord\n!Weit\nOst\n\x1A"},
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
      // Look-alikes stand in for dashes, typographic quotes and the ellipsis: shown as meant.
      {"a German quiz with dashes, quotes and an ellipsis",
       "Leser;H\xC3\xB6rer\n?Wie nehmen Sie ein Buch auf \xE2\x80\x93 am liebsten?\n"
       "!\xE2\x80\x9ELies laut\xE2\x80\x9C, sagt man \xE2\x80\xA6\nH\xC3\xB6rer\n"
       "!Still \xE2\x80\x94 f\xC3\xBCr mich allein\nLeser\n"},
      {"a byte-order mark and CR LF line ends",
       "\xEF\xBB\xBFNord;S\xC3\xBC"
       "d\r\n?Wohin?\r\n!H\xC3\xB6her\r\nNord\r\n!Tiefer\r\nS\xC3\xBC"
       "d\r\n"},
      {"characters in comments that CP437 lacks",
       "Nord;Ost\n# Stand: 3 \xE2\x82\xAC \xE2\x9C\x93\n?Wohin?\n!Hoch\nNord\n!Weit\nOst\n"},
      {"a blank at the end of a name that still credits its class",
       "Nord;Ost\n?Wohin?\n!Hoch\nNord \n!Weit\nOst\n"},
      {"a silenced warning",
       "Nord;Ost\n?Wohin?\n!Hoch\nNord\n!Weit\nOst\n\n"
       "# typwahl-check: aus frage-doppelt\n?Wohin?\n!Hoch\nNord\n!Weit\nOst\n"},
  };
  for (const auto &c : cases) {
    harness::ScratchFolder folder;
    folder.write("q.dat", c.bytes);
    Checked checked = check("q.dat");
    EXPECT_EQ(std::vector<std::string>{}, checked.findings) << c.what;
    EXPECT_EQ(kCheckClean, checked.status) << c.what;
  }
}

// A silencing comment holds for the block below it, or for the whole file above the first
// question; a silenced warning does not count for the status, and other ids still speak.
TEST(Check, ACommentSilencesTheIdsItNamesWhereItStands) {
  const std::string block1 = "?Eins\n!a\nnord\n!b\nOst\n\n";
  const std::string block2 = "?Zwei\n!a\nNrod\n!b\nOst\n\n";
  const struct {
    const char *what;
    std::string bytes;
    std::vector<long> lines;  // of the warnings left
    int status;
  } cases[] = {
      {"none", "Nord;Ost\n" + block1 + block2, {1, 4, 10}, kCheckWarnings},
      {"the whole file",
       "Nord;Ost\n# typwahl-check: aus name-ohne-klasse,klasse-ohne-punkte\n" + block1 + block2,
       {},
       kCheckClean},
      {"the second block",
       "Nord;Ost\n" + block1 + "# typwahl-check: aus name-ohne-klasse\n" + block2,
       {1, 4},
       kCheckWarnings},
      {"another id",
       "Nord;Ost\n# typwahl-check: aus frage-doppelt\n" + block1 + block2,
       {1, 5, 11},
       kCheckWarnings},
      {"ids after a comma and a blank",
       "Nord;Ost\n# typwahl-check: aus name-ohne-klasse, klasse-ohne-punkte\n" + block1 + block2,
       {},
       kCheckClean},
      // The file does not play: no comment hides that.
      {"a Fehler",
       "Nord;Ost\n# typwahl-check: aus antwort-oder-leerzeile\n?Eins\n!a\nNord\n!b\nOst\nText\n",
       {2, 8},
       kCheckFaults},
      // Below the first question, a comment reaches the block under it and no further.
      {"one block, not the next",
       "Nord;Ost\n?Null\n!a\nNord\n!b\nOst\n\n# typwahl-check: aus name-ohne-klasse\n" + block1 +
           block2,
       {17},
       kCheckWarnings},
  };
  for (const auto &c : cases) {
    harness::ScratchFolder folder;
    folder.write("q.dat", c.bytes);
    Checked checked = check("q.dat");
    std::vector<long> lines;
    for (const std::string &finding : checked.findings) lines.push_back(std::stol(finding));
    EXPECT_EQ(c.lines, lines) << c.what;
    EXPECT_EQ(c.status, checked.status) << c.what;
  }
}

// The questions that offer no choice, Warnungen: one answer, or answers that all credit the
// same classes; and the hint on an answer twice in one question.
TEST(Check, TheQuestionsThatOfferNoChoiceAreWarned) {
  harness::ScratchFolder folder;
  folder.write("q.dat",
               "Nord;Ost\n?Eins\n!a\nNord\n\n?Zwei\n!a\nNord;Ost\n!b\nOst;Nord\n\n"
               "?Drei\n!a\nNord\n!a\nOst\n");
  Checked checked = check("q.dat");
  const std::vector<std::string> warned = {
      "2: Warnung: die Frage hat nur eine Antwort: es gibt nichts zu wählen [eine-antwort]",
      "6: Warnung: alle Antworten der Frage bringen denselben Klassen Punkte: die Wahl ändert "
      "nichts [keine-wahl]",
  };
  EXPECT_EQ(warned, checked.findings);
  EXPECT_EQ(std::vector<std::string>{"15: Hinweis: dieselbe Antwort steht in dieser Frage schon "
                                     "in Zeile 13 [antwort-doppelt]"},
            checked.notes);
  EXPECT_EQ(kCheckWarnings, checked.status);
}

// The reads of the check at which the file is changed, counted from 1; 0 for none.
int changeAtRead = 0;
int readsSoFar = 0;

// Reads the file as the check does, and changes it on the way at read number changeAtRead.
ssize_t readAndChange(int fd, void *into, size_t room, off_t offset) {
  if (++readsSoFar == changeAtRead) {
    FILE *file = std::fopen("q.dat", "a");
    std::fputs("?Neu\n", file);
    std::fclose(file);
  }
  return pread(fd, into, room, offset);
}

// A file that changes while it is checked, at any of its reads, is not judged by what was read.
TEST(Check, AFileChangedDuringTheCheckIsAFault) {
  harness::ScratchFolder folder;
  ssize_t (*const before)(int, void *, size_t, off_t) = readfile;
  readfile = readAndChange;
  for (changeAtRead = 1;; ++changeAtRead) {
    folder.write("q.dat", "Nord;Ost\n?Wohin?\n!Hoch\nNord\n!Weit\nOst\n");
    readsSoFar = 0;
    Checked checked = check("q.dat");
    if (readsSoFar < changeAtRead) break;  // every read has had its turn
    EXPECT_EQ(std::vector<std::string>{" Fehler: q.dat wurde während der Prüfung verändert "
                                       "[veraendert]"},
              checked.findings)
        << "changed at read " << changeAtRead;
    EXPECT_EQ(kCheckFaults, checked.status);
  }
  readfile = before;
  EXPECT_GT(changeAtRead, 2);
}

TEST(Check, TheSampleQuizIsClean) {
  Checked checked = check(TYPWAHL_SAMPLE);
  EXPECT_EQ(std::vector<std::string>{}, checked.findings);
  EXPECT_EQ(" 0 Fehler, 0 Warnungen, 0 Hinweise, 11 Fragen, 4 Klassen", checked.summary);
  EXPECT_EQ(std::vector<std::string>{}, checked.notes);
  EXPECT_EQ(0, checked.status);
}

// The check lays questions out on the console's screen model: the front end and the screen of
// whoever called it are theirs again afterwards.
TEST(Check, GivesTheConsoleBackAsItFoundIt) {
  harness::ScriptFrontend own(harness::keys("3"));
  console::attach(&own);
  console::put("vorher");
  check(fixture("overflow.dat"));
  EXPECT_EQ("vorher", harness::rowText(console::screen(), 1));
  EXPECT_EQ('3', console::readKey());
  console::detach();
  EXPECT_EQ(1u, own.waits.size());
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
