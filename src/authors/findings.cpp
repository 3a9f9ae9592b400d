// SPDX-License-Identifier: MIT
// The findings of the authors' check: gathering, silencing, ordering and counting them.
#include "src/authors/findings.h"

#include <algorithm>
#include <climits>

#include "src/authors/names.h"
#include "text/cp437.h"

namespace authors {

// A silence with `to` 0 covers the whole file; otherwise its range includes both the comment's own
// line and `to`. Several silences may name the same id, so the search goes on past one whose range
// misses the line.
bool Findings::silenced(long line, Kind kind, const std::string &id) const {
  if (kind == kFehler) return false;  // the file does not play: nothing hides that
  for (const Silence &silence : silences) {
    if (!silence.ids.count(id)) continue;
    if (silence.to == 0 || (line >= silence.from && line <= silence.to)) return true;
  }
  return false;
}

// Findings alike in kind, id and text share one entry, which keeps the line, column and `noticed`
// of the first. Later places only raise `repeats`, and their lines are kept in `alsoAt` up to
// kPlacesNamed.
void Findings::add(long line, int column, Kind kind, const std::string &id, const std::string &text,
                   long noticed) {
  // What is dropped here never reaches the list, so count() and the exit status built on it ignore
  // it too.
  if ((quiet && kind == kHinweis) || silenced(line, kind, id)) return;
  auto key = std::make_tuple(static_cast<int>(kind), id, text);
  auto found = seen.find(key);
  if (found != seen.end() && found->second < list.size()) {
    Finding &first = list[found->second];
    if (first.line == line) return;  // one name written twice on a line
    if (first.alsoAt.size() < kPlacesNamed) first.alsoAt.push_back(line);
    ++first.repeats;
    return;
  }
  seen[key] = list.size();
  list.push_back({line, column, kind, id, text, noticed, {}, 0});
  // Trimming only at twice the limit bounds the memory while the sort runs once for many
  // additions, not for each one.
  if (list.size() >= 2 * kMostListed) keepfirst();
}

// Sorts by line and column and cuts the list to kMostListed entries. The sort is stable, so
// findings at the same place stay in the order they were added.
void Findings::keepfirst() {
  std::stable_sort(list.begin(), list.end(), [](const Finding &a, const Finding &b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });
  // Counted before the resize discards them, so that count() still includes what is no longer
  // listed.
  for (size_t i = kMostListed; i < list.size(); ++i) ++unlisted[list[i].kind];
  if (list.size() > kMostListed) list.resize(kMostListed);
  // The sort and the cut moved the entries, so the old indexes in `seen` would merge a repeat into
  // the wrong finding.
  seen.clear();
  for (size_t i = 0; i < list.size(); ++i) {
    seen[std::make_tuple(static_cast<int>(list[i].kind), list[i].id, list[i].text)] = i;
  }
}

// Counts entries, listed or cut, but not their repeats: one finding met on five lines counts once.
size_t Findings::count(Kind kind) const {
  return unlisted[kind] +
         static_cast<size_t>(std::count_if(list.begin(), list.end(),
                                           [&](const Finding &f) { return f.kind == kind; }));
}

// A silencing comment holds for the question block below it, up to the next question. Its reach
// is known once the second question below it has been read; a block is checked only after that.
void Findings::addsilencer(long line, const std::string &ids, bool wholeFile) {
  if (silences.size() >= kMostListed) return;
  // LONG_MAX marks a reach that is still open, 0 the whole file.
  Silence silence{line, wholeFile ? 0 : LONG_MAX, {}};
  for (const std::string &id : silencedids(ids)) silence.ids.insert(id);
  silences.push_back(silence);
}

void Findings::questionseen(long line) {
  for (Silence &silence : silences) {
    if (silence.to == LONG_MAX && ++silence.questions == 2) silence.to = line - 1;
  }
}

// Called once all lines are read. A comment with no question below it shrinks to its own line; one
// with a single question stays open to the end of the file.
void Findings::endsilencers() {
  for (Silence &silence : silences) {
    if (silence.to == LONG_MAX && silence.questions == 0) silence.to = silence.from;
  }
}

namespace {

struct Rule {
  const char *id;
  Kind kind;
};

// add() takes its kind from the caller, not from this table, so a rule's entry here must be kept
// in step with the code that reports it.
const Rule kRules[] = {
    // The file as a whole.
    {"datei-fehlt", kFehler},
    {"keine-leserechte", kFehler},
    {"ordner", kFehler},
    {"keine-datei", kFehler},
    {"nicht-lesbar", kFehler},
    {"veraendert", kFehler},
    {"utf-16", kFehler},
    {"keine-frage", kFehler},
    // The line rules, which the program refuses a file for.
    {"zeile-zu-lang", kFehler},
    {"zu-viele-klassen", kFehler},
    {"zu-viele-fragen", kFehler},
    {"zu-viele-antworten", kFehler},
    {"antwort-zu-lang", kFehler},
    {"zu-viele-namen", kFehler},
    {"name-zu-lang", kFehler},
    {"antwort-erwartet", kFehler},
    {"antwort-oder-leerzeile", kFehler},
    {"frage-ohne-antwort", kFehler},
    {"leerzeile-vor-antwort", kFehler},
    {"leerzeile-nicht-leer", kFehler},
    {"leerzeile-als-klassenzeile", kFehler},
    {"tabulator-am-zeilenanfang", kFehler},
    {"leerzeichen-am-zeilenanfang", kFehler},
    // What surprises at play.
    {"klasse-wie-zaehler", kWarnung},
    {"klasse-doppelt", kWarnung},
    {"klasse-ist-anfang", kWarnung},
    {"klasse-zu-lang", kWarnung},
    {"klasse-zu-breit", kWarnung},
    {"klasse-ohne-punkte", kWarnung},
    {"leerzeichen", kWarnung},
    {"leerzeichen-am-ende", kWarnung},  // a Hinweis where the name still credits its class
    {"semikolon", kWarnung},
    {"trenner-zeile-1", kWarnung},
    {"titel-in-zeile-1", kWarnung},
    {"zeile-1-leer", kWarnung},
    {"gross-klein-zeile-1", kWarnung},
    {"name-ohne-klasse", kWarnung},
    {"name-mit-trenner", kWarnung},
    {"name-mehrdeutig", kWarnung},
    {"klassenzeile-fehlt", kWarnung},
    {"klassenzeile-mit-fragezeichen", kWarnung},
    {"leere-frage", kWarnung},
    {"leere-antwort", kWarnung},
    {"frage-zu-lang", kWarnung},
    {"frage-doppelt", kWarnung},
    {"antwort-ausserhalb", kWarnung},
    {"fragezeichen-fehlt", kWarnung},
    {"frage-eingerueckt", kWarnung},
    {"eine-antwort", kWarnung},
    {"keine-wahl", kWarnung},
    {"steuerzeichen", kWarnung},
    {"strg-z", kWarnung},
    {"kodierung", kWarnung},
    {"kodierung-gemischt", kWarnung},
    {"zeichen-fehlt", kWarnung},
    {"byte-order-zeichen", kWarnung},
    {"unsichtbares-zeichen", kWarnung},
    {"unbekannte-id", kWarnung},
    {"fehler-nicht-abschaltbar", kWarnung},
    // What plays, but hardly as meant.
    {"zeichen-ersetzt", kHinweis},
    {"antwort-doppelt", kHinweis},
    {"klasse-nie-allein", kHinweis},
    {"reichweite", kHinweis},
    {"abschalten-form", kHinweis},
};

}  // namespace

// The pointer leads into the constant table and stays valid; null means that no rule has this id.
const Kind *kindofrule(const std::string &id) {
  for (const Rule &rule : kRules) {
    if (id == rule.id) return &rule.kind;
  }
  return nullptr;
}

// Returns an empty string when no rule is near enough. The strict comparison gives a tie to the
// rule listed first.
std::string nearestrule(const std::string &id) {
  std::string nearest;
  size_t best = 3;  // two edits at most, as a typo
  for (const Rule &rule : kRules) {
    const size_t distance = editdistance(id, rule.id);
    if (distance < best) {
      best = distance;
      nearest = rule.id;
    }
  }
  return nearest;
}

// Splits at commas and blanks and skips empty pieces; the comma added at the end flushes the last
// id. "ordner, utf-16" gives "ordner" and "utf-16".
std::vector<std::string> silencedids(const std::string &ids) {
  std::vector<std::string> out;
  std::string id;
  for (char c : ids + ",") {
    if (c != ',' && c != ' ') {
      id += c;
    } else if (!id.empty()) {
      out.push_back(id);
      id.clear();
    }
  }
  return out;
}

std::string quoted(const std::string &cp437) {
  return "'" + console::cp437ToUtf8(cp437) + "'";
}

// Only 1 takes the singular, so 0 is written with `many`.
std::string number(long n, const char *one, const char *many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace authors
