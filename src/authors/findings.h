// SPDX-License-Identifier: MIT
// What the authors' check finds: each finding with its place, kind and rule id, gathered once
// for all its lines, silenced where a comment says so, and bounded in number.
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace authors {

// Findings listed one by one; the rest are counted. A file of millions of faulty lines gets a
// list a person can read and a check that runs in bounded memory.
constexpr size_t kMostListed = 1000;

enum Kind { kFehler, kWarnung, kHinweis };

struct Finding {
  long line;   // 0: the file as a whole
  int column;  // 0: the line as a whole
  Kind kind;
  std::string id;            // the rule's, for silencing it (a Fehler cannot be silenced)
  std::string text;          // UTF-8
  long noticed = 0;          // where the reader noticed it, when that is another line
  std::vector<long> alsoAt;  // the first further lines with the same finding
  size_t repeats = 0;        // how many further lines have it
};

// The ids silenced by a comment line, from its line to the end of the question block after it
// (`to` 0: the whole file).
struct Silence {
  long from;
  long to;
  std::set<std::string> ids;
  int questions = 0;  // seen below it so far; the second ends its reach
};

// Further places of one finding named with it.
constexpr size_t kPlacesNamed = 3;

struct Findings {
  std::vector<Finding> list;  // at most the kMostListed on the first lines, once sorted
  size_t unlisted[3] = {};    // found beyond those, by kind
  std::vector<Silence> silences;
  bool quiet = false;
  // The same finding on several lines is one, the first, with the others named after it.
  std::map<std::tuple<int, std::string, std::string>, size_t> seen;

  bool silenced(long line, Kind kind, const std::string &id) const;
  // Takes a finding in, unless it is silenced, a Hinweis under `quiet`, or one already in at
  // another line (then a further place of that one). `noticed` is the line where the reader
  // noticed it, when that is another line: passed in, for the list may be cut and sorted here.
  void add(long line, int column, Kind kind, const std::string &id, const std::string &text,
           long noticed = 0);
  void fault(long line, const char *id, const std::string &text, long noticed = 0) {
    add(line, 0, kFehler, id, text, noticed);
  }
  void warn(long line, const char *id, const std::string &text) {
    add(line, 0, kWarnung, id, text);
  }
  void warnat(long line, int column, const char *id, const std::string &text) {
    add(line, column, kWarnung, id, text);
  }
  void note(long line, int column, const char *id, const std::string &text) {
    add(line, column, kHinweis, id, text);
  }

  // In line order, and only the first kMostListed listed.
  void keepfirst();
  size_t count(Kind kind) const;
  size_t countunlisted() const {
    return unlisted[kFehler] + unlisted[kWarnung] + unlisted[kHinweis];
  }

  // A silencing comment on `line` with the ids in `ids`; above the first question it holds
  // for the whole file.
  void addsilencer(long line, const std::string &ids, bool wholeFile);
  // A question opens on `line`: the silencers above whose second question it is end there.
  void questionseen(long line);
  // The file is read: a silencer below the last question silences nothing.
  void endsilencers();
};

// The ids a silencing comment names after its "aus ", separated by ',' or blanks.
std::vector<std::string> silencedids(const std::string &ids);

// Every rule of the check by its id, with the kind of its findings; null for an id that is none.
// A silencing comment may name those of Warnungen and Hinweise.
const Kind *kindofrule(const std::string &id);
// The id nearest to `id` in spelling, for a typo in a silencing comment; empty for none.
std::string nearestrule(const std::string &id);

// A name from the file, quoted so that blanks at its ends show.
std::string quoted(const std::string &cp437);
// "1 Frage", "2 Fragen".
std::string number(long n, const char *one, const char *many);

}  // namespace authors
