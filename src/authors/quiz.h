// SPDX-License-Identifier: MIT
// The question file as the authors' check reads it: every line through the program's own line
// reader and line rules, what a bounded memory keeps of them, and each question with the
// classes that each of its names can credit.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "src/authors/blocklines.h"
#include "src/authors/faults.h"
#include "src/authors/findings.h"
#include "src/questionfile/fieldrule.h"
#include "src/questionfile/linerules.h"
#include "src/records.h"

namespace authors {

struct Answer {
  long line = 0;       // the answer line; 0 for a slot that the loader passes without an answer
  long classLine = 0;  // the line below the answer line
  // While the question is checked, and only then: its lines are kept as long, and these are
  // views of them.
  std::string_view text;  // without its '!'
  std::string_view classText;
  std::vector<uint64_t> takers;  // for each name, the classes whose row it can credit, a bit each
  bool atEnd = false;            // the file ended where the class line belongs
};

struct Question {
  long line;
  std::string text;                // without its '?'
  std::vector<Answer> slots;       // at most kMaxAnswers
  bool startsInClassLine = false;  // its line is the class line of an answer above
};

struct ClassName {
  std::string full;  // as written on line 1
  std::string kept;  // as the result list keeps it, cut to 19 characters
  int column;        // where it begins in line 1
  bool counter;      // it begins 'Anzahl Fragen': it takes that row's point on every answer
};

// A block reaches at most this far below its question line: seven answers of two lines each,
// then the line that ends them.
constexpr size_t kBlockReach = 2 * kMaxAnswers + 1;
// Lines with text kept from above the first question: a class line written below a title.
constexpr size_t kLinesAboveKept = 32;

// What the check keeps of the file's lines, bounded whatever the file's size: line 1, the first
// lines with text above the first question, and every line a question's block can reach. Of
// the other lines only the answer lines are noted, by number: they stand outside every block.
struct Lines {
  size_t count = 0;                    // every line of the file
  std::map<size_t, std::string> kept;  // by index from 0, CP437 as the line reader returns it
  std::vector<size_t> strays;          // answer lines out of every block's reach, the first ones
  size_t moreStrays = 0;               // and how many beyond those

  // The text of line index `i`; empty for a line not kept.
  const std::string &operator[](size_t i) const {
    static const std::string none;
    auto found = kept.find(i);
    return found == kept.end() ? none : found->second;
  }
};

// Line indexes, each once, in order. They come nearly in order: most go at the end.
class LineSet {
 public:
  void insert(size_t i) {
    auto at = std::lower_bound(lines_.begin(), lines_.end(), i);
    if (at == lines_.end() || *at != i) lines_.insert(at, i);
  }
  size_t count(size_t i) const { return std::binary_search(lines_.begin(), lines_.end(), i); }

 private:
  std::vector<size_t> lines_;
};

// Answer lines outside every question, one below the class line of the other: what the line
// above the first is, and the answer lines (indexes from 0).
struct UnmarkedRun {
  enum Above {
    kEmpty,     // an empty line, one too many most often
    kParting,   // the empty line under a question, told as a Fehler
    kText,      // a line with text under an empty one: a question without its '?'
    kIndented,  // a question whose '?' a tab or a blank pushes off the start
    kMarked,    // a question behind a byte-order mark, told where the mark is
  } above;
  bool tab;  // the line above begins with a tab
  size_t first, last;
};

// The file as the check has read it so far.
struct Quiz {
  Lines lines;
  std::vector<UnmarkedRun> unmarked;  // the first ones
  std::vector<ClassName> classes;
  std::vector<Question> questions;
  LineSet inQuestion;  // the line indexes read as part of a question block
};

// What the reading hands on as it goes, so that a question is checked while its lines are
// still kept.
class QuizListener {
 public:
  virtual ~QuizListener() = default;
  // A comment line that silences rule ids; above the first question it holds for the file.
  virtual void silencer(long line, const std::string &ids, bool wholeFile) = 0;
  // A question read with its whole block, before its lines are let go.
  virtual void question(const Quiz &quiz, const Question &question) = 0;
};

// Every line of the file as the program reads it, each fed to `check` on the way, a question's
// line to the silencers' reach, and what `listener` wants to know handed on; what is kept of
// them, as Lines says. False on a read error.
bool readlines(Tblocklines &reader, Quiz &quiz, QuizListener &listener, Tfilecheck &check,
               FaultContext &faults);

// Hands each name of the answer's class line to `take(name, column)`, split as the program
// splits it, while the question is checked; returns how many.
template <typename Take>
int eachname(const Answer &answer, Take take) {
  const std::string_view line = answer.classText;
  if (line.data() == nullptr) return 0;  // no answer, or its question checked already
  return splitfields(line.data(), kMaxNamesPerAnswer, [&](const char *field, int length) {
    take(std::string_view(field, static_cast<size_t>(length)),
         static_cast<int>(field - line.data()) + 1);
  });
}

// The classes that `name` can credit, a bit each: those whose kept name begins it.
uint64_t takersof(const Quiz &quiz, std::string_view name);

}  // namespace authors
