// SPDX-License-Identifier: MIT
// The rules of the authors' check: what would surprise a quiz's author at play (warnings), what
// plays but hardly as a choice (hints), and what each class can reach.
#include "src/authors/rules.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "src/authors/names.h"
#include "src/quiz/screens.h"
#include "text/cp437.h"

namespace authors {
namespace {

// The first class of a mask, in line order.
size_t firstclass(uint64_t mask) {
  return static_cast<size_t>(__builtin_ctzll(mask));
}

// ---------------------------------------------------------------------------------------------
// The warnings.

void checkclassnames(const Quiz &quiz, bool classesBelow, Findings &findings) {
  for (size_t c = 0; c < quiz.classes.size(); ++c) {
    const ClassName &klasse = quiz.classes[c];
    const std::string named = "der Klassenname " + quoted(klasse.full);
    if (klasse.counter && !(classesBelow && quiz.lines[0].empty())) {
      const std::string subject = !klasse.kept.empty() ? named + " ist der"
                                  : !quiz.lines[0].empty()
                                      ? "der leere Klassenname ist der"
                                      : "Zeile 1 ist leer. Ein leerer Klassenname gilt als";
      findings.warnat(1, klasse.column, "klasse-wie-zaehler",
                      subject +
                          " Anfang von 'Anzahl Fragen'; die Klasse wird deshalb wie die Zeile "
                          "'Anzahl Fragen' angezeigt und bekommt f\xC3\xBCr jede Antwort einen "
                          "Punkt");
    }
    for (size_t other = 0; other < quiz.classes.size(); ++other) {
      if (other == c || !isprefix(klasse.kept, quiz.classes[other].kept)) continue;
      if (klasse.kept == quiz.classes[other].kept) {
        if (other > c) {
          findings.warnat(1, quiz.classes[other].column, "klasse-doppelt",
                          "die Klasse " + quoted(klasse.kept) +
                              " steht zweimal in Zeile 1 (verglichen werden die ersten " +
                              std::to_string(kClassNameLength) + " Zeichen)");
        }
      } else {
        findings.warnat(1, klasse.column, "klasse-ist-anfang",
                        named + " ist der Anfang von " + quoted(quiz.classes[other].full) +
                            ": den Punkt f\xC3\xBCr den Namen " + quoted(quiz.classes[other].full) +
                            " bekommt die der beiden Klassen, die in der Ergebnisliste zu "
                            "diesem Zeitpunkt weiter vorne steht");
      }
    }
    const int length = static_cast<int>(klasse.full.size());
    if (length > kClassNameLength) {
      findings.warnat(1, klasse.column, "klasse-zu-lang",
                      named + " hat " + std::to_string(length) + " Zeichen und wird auf " +
                          std::to_string(kClassNameLength) +
                          " gek\xC3\xBCrzt: " + quoted(klasse.kept));
    } else if (length > kResultNameWidth) {
      findings.warnat(1, klasse.column, "klasse-zu-breit",
                      named + " hat " + std::to_string(length) + " Zeichen: ab " +
                          std::to_string(kResultNameWidth + 1) +
                          " Zeichen ragt der Eintrag in der Ergebnisliste in die "
                          "n\xC3\xA4"
                          "chste Spalte");
    }
  }
}

// What is wrong with the form of a name on line 1 or under an answer, whichever it is. A
// blank at the end of a name that still credits its class is harmless: a note.
// `because` says what a blank at the start does, where it keeps a name from its class.
void checknameform(long line, int column, std::string_view name, const char *what, bool credits,
                   Findings &findings, const std::string &because = "") {
  if (name.empty()) return;
  const bool blankFirst = name.front() == ' ', blankLast = name.back() == ' ';
  const bool semicolon = name.front() == ';';
  if (!blankFirst && !blankLast && !semicolon) return;  // the common name, told without a copy
  const std::string shown = std::string(what) + " " + quoted(std::string(name));
  if (blankFirst) {
    findings.warnat(line, column, "leerzeichen",
                    shown + " hat ein Leerzeichen am Anfang" + because);
  } else if (blankLast) {
    findings.add(line, column + static_cast<int>(name.size()) - 1, credits ? kHinweis : kWarnung,
                 "leerzeichen-am-ende", shown + " hat ein Leerzeichen am Ende");
  }
  if (semicolon) {
    findings.warnat(line, column, "semikolon",
                    shown + " beginnt mit ';': steht ';' doppelt oder am Zeilenanfang?");
  }
}

// What an author may join names with instead of ';'; "und" is a word of its own.
bool isjoin(char c) {
  return c == ',' || c == '\t' || c == ' ';
}

// Where a name credits a class by its start while the rest holds more names, joined as an
// author may join them: ',', a tab, blanks or "und". `taken` is the length of the class name
// that takes the point. Returns the classes that the rest names, which get nothing, in the order
// they are named.
std::vector<size_t> namedbehind(const Quiz &quiz, std::string_view name, size_t taken) {
  std::vector<size_t> losers;
  const std::string_view rest = name.substr(taken);
  if (rest.empty() || !isjoin(rest[0])) return losers;
  uint64_t named = 0;
  auto close = [&](std::string_view word) {
    if (word.empty() || word == "und") return;
    const uint64_t takers = takersof(quiz, word);
    for (uint64_t mask = takers & ~named; mask != 0; mask &= mask - 1) {
      losers.push_back(firstclass(mask));
    }
    named |= takers;
  };
  size_t start = 0;
  for (size_t k = 0; k <= rest.size(); ++k) {
    if (k == rest.size() || isjoin(rest[k])) {
      close(rest.substr(start, k - start));
      start = k + 1;
    }
  }
  return losers;
}

// A title on line 1, or an empty line 1, pushes the class line down among the comments before
// the first question; the names under the answers then match the classes of that line. With
// an empty line 1 every name credits its one empty class: all names are compared.
bool checkclassesbelow(const Quiz &quiz, const std::vector<std::string> &unknown,
                       const std::vector<std::string> &names, Findings &findings) {
  const bool empty = quiz.lines[0].empty();
  const std::vector<std::string> &compared = empty ? names : unknown;
  if (compared.empty()) return false;
  // The first line with text above the first question whose classes all of them match.
  size_t below = 0;
  for (const auto &[i, text] : quiz.lines.kept) {
    if (i == 0 || text.empty()) continue;
    if (quiz.inQuestion.count(i)) break;
    std::vector<std::string> classes;
    splitfields(text.c_str(), kMaxClasses,
                [&](const char *field, int length) { classes.emplace_back(field, length); });
    const bool all = std::all_of(compared.begin(), compared.end(), [&](const std::string &name) {
      return std::any_of(classes.begin(), classes.end(), [&](const std::string &klasse) {
        return !klasse.empty() && isprefix(klasse.substr(0, kClassNameLength), name);
      });
    });
    if (all) {
      below = i;
      break;
    }
  }
  if (below == 0) return false;
  if (empty) {
    findings.warn(1, "zeile-1-leer",
                  "Zeile 1 ist leer, die Klassen stehen erst in Zeile " +
                      std::to_string(below + 1) +
                      ": sie geh\xC3\xB6ren in die erste Zeile der Datei");
  } else {
    findings.warn(1, "titel-in-zeile-1",
                  "die Namen unter den Antworten passen nicht zu Zeile 1, aber zu Zeile " +
                      std::to_string(below + 1) +
                      ": die Klassen geh\xC3\xB6ren in die erste Zeile der Datei, ein Titel "
                      "erst in die Zeilen darunter");
  }
  return true;
}

// The findings that follow from one wrong line 1 become further places of the one on line 1.
void foldintoline1(Findings &findings, const char *id, bool nothingCredited) {
  auto first = std::find_if(findings.list.begin(), findings.list.end(),
                            [&](const Finding &f) { return f.id == id; });
  if (first == findings.list.end()) return;
  std::vector<Finding> left;
  Finding cause = *first;
  std::vector<long> places(cause.alsoAt);
  for (const Finding &f : findings.list) {
    if (&f == &*first) continue;
    const bool follows = f.id == "name-ohne-klasse" || f.id == "klasse-ohne-punkte" ||
                         f.id == "klasse-zu-breit" || f.id == "klasse-zu-lang" ||
                         f.id == "keine-wahl";
    if (!follows) {
      left.push_back(f);
      continue;
    }
    if (f.line != cause.line) places.push_back(f.line);
    places.insert(places.end(), f.alsoAt.begin(), f.alsoAt.end());
    cause.repeats += 1 + f.repeats;
  }
  // The first places by line: a finding of the whole file comes in after the questions'.
  std::sort(places.begin(), places.end());
  places.erase(std::unique(places.begin(), places.end()), places.end());
  places.resize(std::min(places.size(), kPlacesNamed));
  cause.alsoAt = places;
  if (nothingCredited) cause.text += "; so bringt keine Antwort einer Klasse einen Punkt";
  left.push_back(cause);
  findings.list.swap(left);
  findings.keepfirst();
}

// A name that credits nothing; the first such names are kept in `unknown`, for what line 1 may
// have done wrong.
void checkunknown(const Quiz &quiz, long line, int column, std::string_view view,
                  std::vector<std::string> &unknown, uint64_t &blankLed, Findings &findings) {
  const std::string name(view);
  // A class whose name begins with a blank in line 1, which the name matches without it: one
  // finding, at line 1.
  for (size_t c = 0; c < quiz.classes.size(); ++c) {
    const std::string &kept = quiz.classes[c].kept;
    const size_t from = kept.find_first_not_of(' ');
    if (from == 0 || from == std::string::npos || !isprefix(kept.substr(from), name)) continue;
    blankLed |= uint64_t{1} << c;
    return;
  }
  std::string text =
      "der Name " + quoted(name) + " passt zu keiner Klasse in Zeile 1 und bringt keinen Punkt";
  int shown = 0;
  for (const ClassName &klasse : quiz.classes) {
    std::string how = nearness(name, klasse.kept);
    if (how.empty() || shown == 3) continue;
    text += (shown++ ? ", " : "; vielleicht gemeint: ") + quoted(klasse.kept) + " (" + how + ")";
  }
  findings.warnat(line, column, "name-ohne-klasse", text);
  if (unknown.size() < 256 && std::find(unknown.begin(), unknown.end(), name) == unknown.end()) {
    unknown.push_back(name);
  }
}

// The classes of `list`, quoted as line 1 has them and separated by commas.
std::string classlist(const Quiz &quiz, const std::vector<size_t> &list) {
  std::string text;
  for (size_t i = 0; i < list.size(); ++i)
    text += (i ? ", " : "") + quoted(quiz.classes[list[i]].full);
  return text;
}

// A name that credits the classes of `mask`: more names joined into it, and more than one class
// that can take its point.
void checkcredited(const Quiz &quiz, long line, int column, std::string_view name, uint64_t mask,
                   Findings &findings) {
  // The point goes to the class with the longest name, the first of them in line 1.
  size_t longest = firstclass(mask);
  for (uint64_t rest = mask & (mask - 1); rest != 0; rest &= rest - 1) {
    const size_t c = firstclass(rest);
    if (quiz.classes[c].kept.size() > quiz.classes[longest].kept.size()) longest = c;
  }
  const size_t taken = quiz.classes[longest].kept.size();
  const std::string named = "der Name " + quoted(std::string(name));
  const std::vector<size_t> losers = namedbehind(quiz, name, taken);
  if (!losers.empty()) {
    findings.warnat(line, column + static_cast<int>(taken), "name-mit-trenner",
                    named + " bringt nur der Klasse " + quoted(quiz.classes[longest].full) +
                        " einen Punkt, " + classlist(quiz, losers) +
                        (losers.size() == 1 ? " geht" : " gehen") +
                        " leer aus: Namen werden mit ';' getrennt");
  }
  if ((mask & (mask - 1)) == 0) return;  // one class alone: no choice between classes
  // A class written twice in line 1 is one finding there (klasse-doppelt), not a choice.
  std::vector<size_t> distinct;
  for (; mask != 0; mask &= mask - 1) {
    const size_t t = firstclass(mask);
    bool seen = false;
    for (size_t d : distinct) seen = seen || quiz.classes[d].kept == quiz.classes[t].kept;
    if (!seen) distinct.push_back(t);
  }
  if (distinct.size() < 2) return;
  findings.warnat(line, column, "name-mehrdeutig",
                  named + " passt zu mehreren Klassen: " + classlist(quiz, distinct) +
                      "; den Punkt bekommt die, die in der Ergebnisliste zu diesem Zeitpunkt am "
                      "weitesten vorne steht");
}

// Whether a name is the common one, with nothing to tell: one class takes it, no other name is
// joined to it behind that class's name, and it has none of the forms that checknameform tells.
bool plainname(const Quiz &quiz, std::string_view name, uint64_t mask) {
  if (mask == 0 || (mask & (mask - 1)) != 0) return false;
  if (name.front() == ' ' || name.back() == ' ' || name.front() == ';') return false;
  const size_t taken = quiz.classes[firstclass(mask)].kept.size();
  return taken == name.size() || !isjoin(name[taken]);
}

// The names under the answers of one question; the names that credit nothing are kept in
// `unknown` (the first ones), for what line 1 may have done wrong. A file of the largest size
// holds 100,000 names: a name with nothing to tell costs no copy.
void checkcredits(const Quiz &quiz, const Question &question, std::vector<std::string> &unknown,
                  std::vector<std::string> &names, uint64_t &blankLed, Findings &findings) {
  for (const Answer &answer : question.slots) {
    if (answer.line == 0) continue;
    if (answer.atEnd) {
      findings.warn(answer.line, "klassenzeile-fehlt",
                    "die letzte Antwort hat keine Klassenzeile: sie wird angezeigt, bringt "
                    "aber keiner Klasse einen Punkt");
      continue;
    }
    const bool answerAsClassLine = !answer.classText.empty() && answer.classText[0] == '!';
    if (answerAsClassLine) {
      findings.warn(answer.classLine, "klassenzeile-fehlt",
                    "die Klassenzeile beginnt mit '!': fehlt die Klassenzeile der Antwort "
                    "davor?");
    }
    if (!answer.classText.empty() && answer.classText[0] == '?') {
      // The program takes such a line for a class line and for a new question at once.
      findings.warn(answer.classLine, "klassenzeile-mit-fragezeichen",
                    "die Klassenzeile beginnt mit '?' und beginnt damit zugleich eine neue Frage: "
                    "bitte hier die Klassennamen der Antwort eintragen");
      continue;
    }
    size_t n = 0;
    eachname(answer, [&](std::string_view name, int column) {
      const uint64_t mask = answer.takers[n++];
      if (answerAsClassLine && n == 1) return;  // the answer line's text, told above
      if (name.empty()) return;                 // an empty class line credits nothing, as meant
      if (names.size() < kNamesKept && std::find(names.begin(), names.end(), name) == names.end()) {
        names.emplace_back(name);
      }
      if (plainname(quiz, name, mask)) return;
      // A blank after ';': the name without it would credit its class. One finding says so.
      const size_t from = name.find_first_not_of(' ');
      const uint64_t without = mask == 0 && from > 0 && from != std::string::npos
                                   ? takersof(quiz, name.substr(from))
                                   : 0;
      checknameform(answer.classLine, column, name, "der Name", mask != 0, findings,
                    without != 0
                        ? " und bringt deshalb der Klasse " +
                              quoted(quiz.classes[firstclass(without)].kept) + " keinen Punkt"
                        : "");
      if (without != 0) return;
      if (mask == 0) {
        checkunknown(quiz, answer.classLine, column, name, unknown, blankLed, findings);
      } else {
        checkcredited(quiz, answer.classLine, column, name, mask, findings);
      }
    });
  }
}

// Line 1 as a whole, once every question has been read.
bool checkline1(const Quiz &quiz, const std::vector<std::string> &unknown,
                const std::vector<std::string> &names, uint64_t blankLed, Findings &findings) {
  for (size_t c = 0; c < quiz.classes.size(); ++c) {
    const ClassName &klasse = quiz.classes[c];
    checknameform(
        1, klasse.column, klasse.full, "der Klassenname", false, findings,
        blankLed >> c & 1 ? ": die Namen unter den Antworten passen deshalb nicht zu ihr" : "");
  }
  // A separator other than ';' between the class names of line 1: the class line is then one
  // name, or a few, that no name under an answer matches.
  for (const ClassName &klasse : quiz.classes) {
    const size_t at = klasse.full.find_first_of(",\t");
    if (at == std::string::npos) continue;
    findings.warnat(1, klasse.column + static_cast<int>(at), "trenner-zeile-1",
                    std::string("die Klassennamen in Zeile 1 sind mit ") +
                        (klasse.full[at] == ',' ? "','" : "Tabulatoren") +
                        " getrennt: Klassennamen werden mit ';' getrennt");
    return false;
  }
  if (checkclassesbelow(quiz, unknown, names, findings)) return true;
  // Line 1 in other letter case than every name that credits nothing.
  if (unknown.size() < 2) return false;
  const bool caseOnly = std::all_of(unknown.begin(), unknown.end(), [&](const std::string &name) {
    return std::any_of(quiz.classes.begin(), quiz.classes.end(), [&](const ClassName &c) {
      return isprefix(folded(c.kept, false, true), folded(name, false, true));
    });
  });
  if (!caseOnly) return false;
  findings.warn(1, "gross-klein-zeile-1",
                "die Namen unter den Antworten weichen von den Klassennamen in Zeile 1 nur in "
                "der Gro\xC3\x9F-/Kleinschreibung ab: beim Vergleich wird zwischen Gro\xC3\x9F- "
                "und Kleinschreibung unterschieden");
  return false;
}

// Whether `text` is blanks alone, which shows as nothing.
bool blank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string::npos;
}

// The dialogue shows the answers up to the first empty one: the rest can neither be seen nor
// chosen. A text of blanks alone shows as nothing.
void checkemptytexts(const Question &question, Findings &findings) {
  if (blank(question.text)) {
    findings.warn(question.line, "leere-frage",
                  question.text.empty() ? "die Frage hat keinen Text"
                                        : "die Frage besteht nur aus Leerzeichen");
  }
  for (size_t k = 0; k < question.slots.size(); ++k) {
    const Answer &answer = question.slots[k];
    if (answer.line == 0) continue;
    if (!answer.text.empty()) {
      if (blank(answer.text)) {
        findings.warn(answer.line, "leere-antwort", "die Antwort besteht nur aus Leerzeichen");
      }
      continue;
    }
    findings.warn(answer.line, "leere-antwort",
                  k == 0 || k + 1 == question.slots.size()
                      ? "die Antwort ist leer"
                      : "die Antwort ist leer: die folgenden Antworten werden nicht "
                        "angezeigt und k\xC3\xB6nnen nicht gew\xC3\xA4hlt werden");
  }
}

// A class whose name begins with a blank that the names match without it (`blankLed`) is told
// at that blank, once.
void checkuncredited(const Quiz &quiz, uint64_t blankLed, Findings &findings) {
  if (quiz.questions.empty()) return;  // said once for the whole file
  uint64_t any = 0;
  for (const Question &question : quiz.questions) {
    for (const Answer &answer : question.slots) {
      for (uint64_t mask : answer.takers) any |= mask;
    }
  }
  for (size_t c = 0; c < quiz.classes.size(); ++c) {
    if (quiz.classes[c].counter || (any >> c & 1) || (blankLed >> c & 1)) {
      continue;
    }
    findings.warnat(
        1, quiz.classes[c].column, "klasse-ohne-punkte",
        "keine Antwort bringt der Klasse " + quoted(quiz.classes[c].full) + " einen Punkt");
  }
}

// Whether line index `i` is an answer of a run whose cause is told at the line above it.
bool unmarked(const Quiz &quiz, size_t i) {
  auto after = std::upper_bound(quiz.unmarked.begin(), quiz.unmarked.end(), i,
                                [](size_t at, const UnmarkedRun &run) { return at < run.first; });
  return after != quiz.unmarked.begin() && i <= std::prev(after)->last &&
         std::prev(after)->above != UnmarkedRun::kEmpty;
}

void checkstrayanswers(const Quiz &quiz, Findings &findings) {
  // The line above answers outside every question, where it tells more than an empty line
  // too many: a question without its '?', or one whose '?' a tab or a blank pushes off the start.
  for (const UnmarkedRun &run : quiz.unmarked) {
    const long line = static_cast<long>(run.first);  // the line above, counted from 1
    if (run.above == UnmarkedRun::kText) {
      findings.warn(line, "fragezeichen-fehlt",
                    "fehlt am Zeilenanfang das '?' der Frage? Die Antworten darunter "
                    "geh\xC3\xB6ren zu keiner Frage und werden \xC3\xBC"
                    "bersprungen");
    } else if (run.above == UnmarkedRun::kIndented) {
      findings.warn(line, "frage-eingerueckt",
                    std::string(run.tab ? "Tabulator" : "Leerzeichen") +
                        " am Zeilenanfang: die Zeile beginnt deshalb nicht mit '?', und die "
                        "Antworten darunter geh\xC3\xB6ren zu keiner Frage");
    }
  }
  auto warn = [&](size_t i) {
    if (unmarked(quiz, i)) return;
    findings.warn(static_cast<long>(i + 1), "antwort-ausserhalb",
                  "die Antwort geh\xC3\xB6rt zu keiner Frage und wird \xC3\xBC"
                  "bersprungen: meist steht davor eine Leerzeile zu viel");
  };
  for (const auto &[i, text] : quiz.lines.kept) {
    if (i > 0 && !text.empty() && text[0] == '!' && !quiz.inQuestion.count(i)) warn(i);
  }
  for (size_t i : quiz.lines.strays) warn(i);
  // The same finding each time: the ones beyond the first listed are further places of it.
  for (Finding &f : findings.list) {
    if (f.id == "antwort-ausserhalb") f.repeats += quiz.lines.moreStrays;
  }
}

// `text` into `to`, cut to fit as the dialogue's records cut it.
template <size_t N>
void copycut(char (&to)[N], std::string_view text) {
  const size_t length = std::min(text.size(), N - 1);
  // An empty view may have no data at all, which memcpy must not be given.
  if (length > 0) std::memcpy(to, text.data(), length);
  to[length] = '\0';
}

// The row of the prompt under the question, laid out by the dialogue's own code. The dialogue
// shows the question's text and the answers' up to the first empty one: only those are
// written, not the whole record of 20 KB.
int promptrow(const Question &question) {
  static Tquestion shown;
  copycut(shown.quest, question.text);
  for (size_t i = 0; i <= kMaxAnswers; ++i) {
    copycut(shown.answer[i].answ,
            i < question.slots.size() && i < kMaxAnswers ? question.slots[i].text : "");
  }
  return ::promptrow(shown);
}

void checklayout(const Quiz &quiz, const Question &question, Findings &findings) {
  const int classes = static_cast<int>(quiz.classes.size());
  const int firstResultsRow = firstresultsrow(classes);
  int row = promptrow(question);
  if (row < firstResultsRow) return;
  findings.warn(question.line, "frage-zu-lang",
                "die Frage reicht mit ihren Antworten und der Eingabeaufforderung bis "
                "Bildschirmzeile " +
                    std::to_string(row) + ", die Ergebnisliste beginnt bei " +
                    number(classes, "Klasse", "Klassen") + " schon in Bildschirmzeile " +
                    std::to_string(firstResultsRow) +
                    ": die Frage \xC3\xBC"
                    "berschreibt einen Teil der Ergebnisse");
}

void checkrepeats(const Quiz &quiz, Findings &findings) {
  if (quiz.questions.empty()) {
    // The quiz would end at once, with nothing asked.
    findings.fault(1, "keine-frage", "die Datei hat keine Frage: keine Zeile beginnt mit '?'");
  }
  for (size_t q = 0; q < quiz.questions.size(); ++q) {
    for (size_t before = 0; before < q; ++before) {
      if (quiz.questions[before].text != quiz.questions[q].text) continue;
      findings.warn(
          quiz.questions[q].line, "frage-doppelt",
          "dieselbe Frage steht schon in Zeile " + std::to_string(quiz.questions[before].line));
      break;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Design hints: what plays, but hardly as a choice.

// What one question offers to choose from; and, for each class, the classes that every answer
// crediting it credits as well.
void notedesign(const Quiz &quiz, const Question &question, std::vector<uint64_t> &always,
                uint64_t &credited, Findings &findings) {
  if (always.empty()) always.assign(quiz.classes.size(), ~uint64_t{0});
  // At most kMaxAnswers: the loader stops there.
  const Answer *answers[kMaxAnswers];
  uint64_t credits[kMaxAnswers];
  size_t count = 0;
  for (const Answer &answer : question.slots) {
    if (answer.line != 0) answers[count++] = &answer;
  }
  // A question whose block has a fault where its first answer belongs is told by that.
  if (count == 1 && question.slots[0].line != 0 && !question.startsInClassLine) {
    findings.warn(question.line, "eine-antwort",
                  "die Frage hat nur eine Antwort: es gibt nichts zu w\xC3\xA4hlen");
  }
  for (size_t a = 0; a < count; ++a) {
    // The point of a name goes to the first of its classes in the list's order at the time;
    // for these hints, to the first in line 1.
    uint64_t classes = 0, can = 0;
    for (uint64_t mask : answers[a]->takers) {
      classes |= mask & (~mask + 1);
      can |= mask;
    }
    for (uint64_t each = classes; each != 0; each &= each - 1) {
      const size_t c = firstclass(each);
      always[c] &= classes & ~(uint64_t{1} << c);
    }
    credited |= classes;
    // For the choice, every class that may take a point: which one does may change in play.
    credits[a] = can;
  }
  // Where no answer credits anything although names stand under them, the names are told.
  bool named = false;
  for (size_t a = 0; a < count; ++a) {
    eachname(*answers[a], [&](std::string_view name, int) { named = named || !name.empty(); });
  }
  if (count > 1 && !(credits[0] == 0 && named) && !question.startsInClassLine &&
      std::all_of(credits, credits + count, [&](uint64_t c) { return c == credits[0]; })) {
    findings.warn(question.line, "keine-wahl",
                  "alle Antworten der Frage bringen denselben Klassen Punkte: die Wahl "
                  "\xC3\xA4ndert nichts");
  }
  for (size_t a = 0; a < count; ++a) {
    for (size_t b = 0; b < a; ++b) {
      if (answers[a]->text != answers[b]->text) continue;
      findings.note(answers[a]->line, 0, "antwort-doppelt",
                    "dieselbe Antwort steht in dieser Frage schon in Zeile " +
                        std::to_string(answers[b]->line));
      break;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The notes: what each class can reach.

void notereach(const Quiz &quiz, Findings &findings) {
  // For each class, the questions in which it can score and the most it can reach: each
  // answer's points counted for every class at once, from the classes of its names.
  const size_t classes = quiz.classes.size();
  std::vector<int> questions(classes, 0);
  std::vector<long> most(classes, 0);
  std::vector<long> best(classes), points(classes);
  for (const Question &question : quiz.questions) {
    std::fill(best.begin(), best.end(), 0);
    for (const Answer &answer : question.slots) {
      if (answer.line == 0) continue;
      for (size_t c = 0; c < classes; ++c) points[c] = quiz.classes[c].counter ? 1 : 0;
      for (uint64_t mask : answer.takers) {
        for (; mask != 0; mask &= mask - 1) ++points[firstclass(mask)];
      }
      for (size_t c = 0; c < classes; ++c) best[c] = std::max(best[c], points[c]);
    }
    for (size_t c = 0; c < classes; ++c) {
      questions[c] += best[c] > 0;
      most[c] += best[c];
    }
  }
  // Out of balance: a class that can score in fewer than half the questions that half the
  // classes can score in. A class that can score in none is warned about already.
  std::vector<int> sorted(questions);
  std::sort(sorted.begin(), sorted.end());
  const int median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
  for (size_t c = 0; c < classes; ++c) {
    if (questions[c] == 0 || 2 * questions[c] >= median) continue;
    findings.note(1, quiz.classes[c].column, "reichweite",
                  "die Klasse " + quoted(quiz.classes[c].kept) + " kann nur in " +
                      std::to_string(questions[c]) + " von " +
                      number(static_cast<long>(quiz.questions.size()), "Frage", "Fragen") +
                      " Punkte bekommen, h\xC3\xB6"
                      "chstens " +
                      number(most[c], "Punkt", "Punkte") +
                      "; mindestens die H\xC3\xA4lfte der Klassen kann es in " +
                      std::to_string(median) + " oder mehr");
  }
}
}  // namespace

void Rules::question(const Quiz &quiz, const Question &question) {
  checkcredits(quiz, question, unknown_, names_, blankLed_, findings_);
  checkemptytexts(question, findings_);
  checklayout(quiz, question, findings_);
  notedesign(quiz, question, always_, credited_, findings_);
}

// Each id the comment names is silenced; one that is no rule's, or a Fehler's, silences
// nothing, and is told.
void Rules::silencer(long line, const std::string &ids, bool wholeFile) {
  findings_.addsilencer(line, ids, wholeFile);
  for (const std::string &id : silencedids(ids)) {
    const Kind *kind = kindofrule(id);
    if (kind == nullptr) {
      const std::string near = nearestrule(id);
      findings_.warn(line, "unbekannte-id",
                     "die Regel-ID " + quoted(id) +
                         " gibt es nicht, der Kommentar schaltet sie nicht ab" +
                         (near.empty() ? "" : "; vielleicht gemeint: " + quoted(near)));
    } else if (*kind == kFehler) {
      findings_.warn(line, "fehler-nicht-abschaltbar",
                     "die Regel " + quoted(id) +
                         " meldet einen Fehler, und ein Fehler l\xC3\xA4sst sich nicht "
                         "abschalten");
    }
  }
}

void Rules::checkfile(const Quiz &quiz) {
  const bool classesBelow = checkline1(quiz, unknown_, names_, blankLed_, findings_);
  checkclassnames(quiz, classesBelow, findings_);
  checkuncredited(quiz, blankLed_, findings_);
  checkstrayanswers(quiz, findings_);
  checkrepeats(quiz, findings_);
}

void Rules::notefile(const Quiz &quiz) {
  // Where line 1 lets no answer credit anything, its finding says so.
  const bool nothing = credited_ == 0;
  for (const char *cause :
       {"trenner-zeile-1", "titel-in-zeile-1", "gross-klein-zeile-1", "zeile-1-leer"}) {
    foldintoline1(findings_, cause, nothing);
  }
  for (size_t c = 0; c < quiz.classes.size() && c < always_.size(); ++c) {
    if (!(credited_ >> c & 1) || always_[c] == 0) continue;
    findings_.note(1, quiz.classes[c].column, "klasse-nie-allein",
                   "die Klasse " + quoted(quiz.classes[c].kept) +
                       " kann nie allein vorne stehen: jede Antwort, die ihr einen Punkt bringt, "
                       "bringt auch der Klasse " +
                       quoted(quiz.classes[firstclass(always_[c])].kept) + " einen Punkt");
  }
  notereach(quiz, findings_);
}

}  // namespace authors
