// SPDX-License-Identifier: MIT
// The authors' check behind `typwahl --check`: the file read through the program's own line
// reader and line rules, its faults as the start-up check finds them, and warnings and notes
// about what would surprise its author at play.
#include "src/authorscheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "console/plain.h"
#include "console/safetext.h"
#include "console/utf8.h"
#include "src/check.h"
#include "src/checklines.h"
#include "src/questionfile.h"
#include "src/questions.h"
#include "src/screens.h"
#include "src/strings.h"
#include "src/typwahl.h"

namespace {

// ---------------------------------------------------------------------------------------------
// The file as the program reads it.

struct Answer {
  long line = 0;       // the answer line; 0 for a slot that the loader passes without an answer
  std::string text;    // without its '!'
  long classLine = 0;  // the line below the answer line
  // The class line once, and where each name stands in it: a file of the largest size holds
  // 100,000 names.
  std::string classText;
  std::vector<std::pair<uint16_t, uint16_t>> spans;  // start and length of each name
  size_t names() const { return spans.size(); }
  std::string name(size_t n) const { return std::string(view(n)); }
  std::string_view view(size_t n) const {
    return std::string_view(classText).substr(spans[n].first, spans[n].second);
  }
  int column(size_t n) const { return spans[n].first + 1; }
  std::vector<uint64_t> takers;  // for each name, the classes whose row it can credit, a bit each
  bool atEnd = false;            // the file ended where the class line belongs
};

struct Question {
  long line;
  std::string text;  // without its '?'
  std::vector<Answer> slots;
};

struct ClassName {
  std::string full;  // as written on line 1
  std::string kept;  // as the result list keeps it, cut to 19 characters
  int column;        // where it begins in line 1
};

// A block reaches at most this far below its question line: seven answers of two lines each,
// then the line that ends them.
constexpr size_t kBlockReach = 2 * kMaxAnswers + 1;
// Lines with text kept from above the first question: a class line written below a title.
constexpr size_t kLinesAboveKept = 32;
// Findings listed one by one; the rest are counted. A file of millions of faulty lines gets a
// list a person can read and a check that runs in bounded memory.
constexpr size_t kMostListed = 1000;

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
  size_t size() const { return count; }
};

// FNV-1a, for the starts of names.
constexpr uint64_t kHashStart = 0xCBF29CE484222325ull;
constexpr uint64_t kHashPrime = 0x100000001B3ull;

// A comment line that silences rule ids: "# typwahl-check: aus ID[,ID...]".
constexpr char kSilencer[] = "# typwahl-check: aus ";

// A control character in a line that is shown: where, and which.
struct Control {
  long line;
  int column;
  unsigned char byte;
};

struct Quiz {
  Lines lines;
  std::vector<ClassName> classes;
  std::vector<Question> questions;
  std::set<size_t> inQuestion;    // the line indexes read as part of a question block
  std::vector<Control> controls;  // the first of each shown line
  // The kept class names by a hash of them, and the lengths they have: the classes that a name
  // can credit are those whose name is its start, found by hashing the name's start once, up
  // to each of those lengths.
  struct Prefix {
    uint64_t hash = 0;
    size_t length = 0;
    uint64_t classes = 0;  // 0: a free slot
  };
  static constexpr size_t kPrefixSlots = 256;  // a power of two, more than four per class
  Prefix prefixes[kPrefixSlots];
  bool lengths[kClassNameLength + 1] = {};
  size_t longest = 0;
  size_t moreControls = 0;           // beyond the first ones
  std::vector<std::string> unknown;  // the first names that credit nothing
  std::vector<uint64_t> always;      // for each class, what every answer for it also credits
  uint64_t credited = 0;
  struct Findings *findings = nullptr;
};

// What a fault found while reading needs to point where the fix is: the line it was found in
// and the two before it.
struct Faultcontext {
  struct Findings *findings;
  long number = 0;
  std::string current, previous, before;
};

void readclassnames(Quiz &quiz, const std::string &line);
void loadquestion(Quiz &quiz, size_t at);
void checkquestion(Quiz &quiz, const Question &question);
void addsilencer(Quiz &quiz, long line, const std::string &list, bool wholeFile);
void questionseen(Quiz &quiz, long line);

// Every line of the file as the program reads it: text mode, UTF-8 to CP437, the line rules;
// what is kept of them, as Lines says. Each line is fed to `check` on the way, so that the
// faults need no reading of their own. Empty lines where no block is open change nothing but
// the count, and are counted in runs. False on a read error.
bool readlines(Tblocklines &reader, Quiz &quiz, Tfilecheck &check, Faultcontext &faults) {
  Lines &lines = quiz.lines;
  // The questions whose blocks are still being read; each is loaded once its reach is read,
  // and the lines that only it needed are let go, so that the memory stays that of a few
  // blocks.
  std::deque<size_t> pending;
  auto loadready = [&](size_t last) {
    while (!pending.empty() && (last == SIZE_MAX || last > pending.front() + kBlockReach)) {
      const size_t at = pending.front();
      pending.pop_front();
      loadquestion(quiz, at);
      const size_t until = pending.empty() ? at + kBlockReach + 1 : pending.front();
      for (size_t j = std::max<size_t>(at, 1); j < until && j <= at + kBlockReach; ++j) {
        if (quiz.inQuestion.count(j)) lines.kept.erase(j);
      }
    }
  };
  char text[kLineBuffer];
  size_t questions = 0;
  size_t reach = 0;  // the last line index that a block seen so far can reach
  size_t above = 0;  // lines with text kept above the first question
  // Where the latest block stands, so that the answers beyond its seventh, which the program
  // refuses, do not count as answers outside every question as well.
  enum { kNone, kAnswer, kClassLine, kAnswerOrEnd } block = kNone;
  long long length;
  for (size_t i = 0;; ++i) {
    if (i > 0 && block == kNone && blocksclosed(check)) {
      const long skipped = reader.skipempty(LONG_MAX);
      if (skipped > 0) {
        faults.before = skipped > 1 ? "" : faults.previous;
        faults.previous.clear();
      }
      i += skipped;
    }
    if ((length = reader.next(text)) < 0) break;
    lines.count = i + 1;
    const long number = static_cast<long>(i + 1);
    faults.number = number;
    faults.current = text;
    checktextline(check, text, length, number);
    faults.before.swap(faults.previous);
    faults.previous = text;
    const bool opens = text[0] == '?';
    const bool blockLine = block != kNone;
    switch (block) {
      case kAnswer:
        block = text[0] == '!' ? kClassLine : kNone;
        break;
      case kClassLine:
        block = kAnswerOrEnd;
        break;
      case kAnswerOrEnd:
        block = text[0] == '!' ? kClassLine : kNone;
        break;
      case kNone:
        break;
    }
    if (opens) block = kAnswer;
    if (opens && questions < kMaxQuestions) {
      ++questions;
      reach = i + kBlockReach;
    }
    if (i == 0) readclassnames(quiz, text);
    // What a question, an answer or line 1 holds is shown; a control character in it is not
    // what its author sees in an editor. A zero byte ends the text the program keeps.
    if (i == 0 || text[0] == '?' || text[0] == '!') {
      const long long shown = std::min<long long>(length, kMaxLineLength);
      for (long long k = 0; k < shown; ++k) {
        const unsigned char byte = static_cast<unsigned char>(text[k]);
        if (byte < 0x20 || byte == 0x7F) {
          if (quiz.controls.size() < kMostListed) {
            quiz.controls.push_back({number, static_cast<int>(k + 1), byte});
          } else {
            ++quiz.moreControls;
          }
          break;
        }
      }
    }
    if (opens) questionseen(quiz, number);
    if (std::strncmp(text, kSilencer, sizeof kSilencer - 1) == 0) {
      addsilencer(quiz, number, text + sizeof kSilencer - 1, questions == 0);
    }
    const bool inReach = questions > 0 && i <= reach;
    const bool aboveQuestions = questions == 0 && text[0] != '\0' && above < kLinesAboveKept;
    if (i == 0 || ((inReach || aboveQuestions) && text[0] != '\0')) {
      above += aboveQuestions;
      lines.kept.emplace(i, text);
      if (opens && inReach) pending.push_back(i);
    } else if (text[0] == '!' && !blockLine) {
      if (lines.strays.size() < kMostListed) {
        lines.strays.push_back(i);
      } else {
        ++lines.moreStrays;
      }
    }
    loadready(i);
  }
  if (lines.count == 0) lines.count = 1;  // as the reader promises: an empty file is one line
  checkend(check);
  loadready(SIZE_MAX);
  return !reader.failed();
}

// The fields of a ';'-separated line by the program's splitting rule, at most `most`.
std::vector<std::string> fields(const std::string &text, int most,
                                std::vector<int> *columns = nullptr) {
  std::vector<std::string> out;
  splitfields(text.c_str(), most, [&](const char *field, int length) {
    out.emplace_back(field, length);
    if (columns) columns->push_back(static_cast<int>(field - text.c_str()) + 1);
  });
  return out;
}

// The answers of the question on line index `at`, read as the loader reads them: the slot
// advances once per line read after a class line, and an empty line or the end stops.
std::vector<Answer> loadslots(Quiz &quiz, size_t at) {
  std::vector<Answer> slots;
  const size_t count = quiz.lines.size();
  auto lineat = [&](size_t i) -> const std::string & {
    static const std::string none;
    return i < count ? quiz.lines[i] : none;
  };
  quiz.inQuestion.insert(at);
  size_t i = at + 1;
  for (;;) {
    Answer slot;
    if (i < count) quiz.inQuestion.insert(i);
    const std::string &text = lineat(i);
    if (!text.empty() && text[0] == '!') {
      slot.line = static_cast<long>(i + 1);
      slot.text = text.substr(1);
      ++i;
      if (i < count) quiz.inQuestion.insert(i);
      slot.classLine = static_cast<long>(i + 1);
      slot.classText = lineat(i);
      splitfields(slot.classText.c_str(), kMaxNamesPerAnswer, [&](const char *field, int length) {
        slot.spans.emplace_back(static_cast<uint16_t>(field - slot.classText.c_str()),
                                static_cast<uint16_t>(length));
      });
      slot.atEnd = i >= count;
    }
    slots.push_back(slot);
    ++i;
    if (i >= count || quiz.lines[i].empty()) break;
    if (slots.size() == kMaxAnswers) {
      // The program refuses the answers beyond; they are still this question's.
      while (i + 1 < count && !quiz.lines[i].empty() && quiz.lines[i][0] == '!') {
        quiz.inQuestion.insert(i);
        quiz.inQuestion.insert(i + 1);
        i += 2;
      }
      break;
    }
  }
  return slots;
}

// The classes of line 1.
void readclassnames(Quiz &quiz, const std::string &line) {
  std::vector<int> columns;
  const std::vector<std::string> names = fields(line, kMaxClasses, &columns);
  for (size_t c = 0; c < names.size(); ++c) {
    quiz.classes.push_back({names[c], names[c].substr(0, kClassNameLength), columns[c]});
  }
  for (size_t c = 0; c < quiz.classes.size(); ++c) {
    const std::string &kept = quiz.classes[c].kept;
    uint64_t hash = kHashStart;
    for (unsigned char byte : kept) hash = (hash ^ byte) * kHashPrime;
    quiz.lengths[kept.size()] = true;
    quiz.longest = std::max(quiz.longest, kept.size());
    for (size_t slot = hash;; ++slot) {
      Quiz::Prefix &prefix = quiz.prefixes[slot % Quiz::kPrefixSlots];
      if (prefix.classes != 0 &&
          (prefix.hash != hash || prefix.length != kept.size() ||
           quiz.classes[static_cast<size_t>(__builtin_ctzll(prefix.classes))].kept != kept)) {
        continue;
      }
      // The same kept name twice: one slot for both classes.
      prefix = {hash, kept.size(), prefix.classes | uint64_t{1} << c};
      break;
    }
  }
}

// The classes that `name` can credit, a bit each.
uint64_t takersof(const Quiz &quiz, std::string_view name) {
  uint64_t mask = 0;
  uint64_t hash = kHashStart;
  const size_t most = std::min(name.size(), quiz.longest);
  for (size_t length = 0;; ++length) {
    if (quiz.lengths[length]) {
      for (size_t slot = hash;; ++slot) {
        const Quiz::Prefix &prefix = quiz.prefixes[slot % Quiz::kPrefixSlots];
        if (prefix.classes == 0) break;
        if (prefix.hash != hash || prefix.length != length) continue;
        // A hash can be shared: the name itself decides.
        const std::string &kept =
            quiz.classes[static_cast<size_t>(__builtin_ctzll(prefix.classes))].kept;
        if (name.compare(0, length, kept) != 0) continue;
        mask |= prefix.classes;
        break;
      }
    }
    if (length == most) break;
    hash = (hash ^ static_cast<unsigned char>(name[length])) * kHashPrime;
  }
  return mask;
}

// The question on line index `at`, with the classes each of its names can credit: looked up
// once for each name, as the checks ask for them again and again. A class line holds at most
// 48 classes, one bit each.
void loadquestion(Quiz &quiz, size_t at) {
  if (quiz.questions.size() == kMaxQuestions) {
    // The program refuses the file for this question; its lines are still a question's, not
    // answers outside every question.
    loadslots(quiz, at);
    return;
  }
  Question question{static_cast<long>(at + 1), quiz.lines[at].substr(1), {}};
  question.slots = loadslots(quiz, at);
  for (Answer &answer : question.slots) {
    answer.takers.reserve(answer.names());
    for (size_t n = 0; n < answer.names(); ++n) {
      answer.takers.push_back(takersof(quiz, answer.view(n)));
    }
  }
  checkquestion(quiz, question);
  // What stays is what the checks of the whole file need: lines, and the classes credited.
  for (Answer &answer : question.slots) {
    std::string().swap(answer.text);
    std::string().swap(answer.classText);
    std::vector<std::pair<uint16_t, uint16_t>>().swap(answer.spans);
  }
  quiz.questions.push_back(std::move(question));
}

// The classes of a mask, in line order.
std::vector<size_t> classesof(uint64_t mask) {
  std::vector<size_t> out;
  for (size_t c = 0; mask != 0; ++c, mask >>= 1) {
    if (mask & 1) out.push_back(c);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Findings.

enum Kind { kFehler, kWarnung, kHinweis };

struct Finding {
  long line;   // 0: the file as a whole
  int column;  // 0: the line as a whole
  Kind kind;
  std::string id;            // the rule's, for silencing it; empty for a Fehler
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

  bool silenced(long line, const std::string &id) const {
    if (id.empty()) return false;
    for (const Silence &silence : silences) {
      if (!silence.ids.count(id)) continue;
      if (silence.to == 0 || (line >= silence.from && line <= silence.to)) return true;
    }
    return false;
  }
  Finding *add(long line, int column, Kind kind, const std::string &id, const std::string &text) {
    if ((quiet && kind == kHinweis) || silenced(line, id)) return nullptr;
    auto key = std::make_tuple(static_cast<int>(kind), id, text);
    auto found = seen.find(key);
    if (found != seen.end() && found->second < list.size()) {
      Finding &first = list[found->second];
      if (first.line == line) return nullptr;  // one name written twice on a line
      if (first.alsoAt.size() < kPlacesNamed) first.alsoAt.push_back(line);
      ++first.repeats;
      return nullptr;
    }
    seen[key] = list.size();
    list.push_back({line, column, kind, id, text, 0, {}, 0});
    if (list.size() >= 2 * kMostListed) keepfirst();
    return list.size() > 0 ? &list.back() : nullptr;
  }
  Finding *add(long line, Kind kind, const std::string &text) {
    return add(line, 0, kind, "", text);
  }
  Finding *warn(long line, const char *id, const std::string &text) {
    return add(line, 0, kWarnung, id, text);
  }
  Finding *warnat(long line, int column, const char *id, const std::string &text) {
    return add(line, column, kWarnung, id, text);
  }
  Finding *note(long line, int column, const char *id, const std::string &text) {
    return add(line, column, kHinweis, id, text);
  }

  // In line order, and only the first kMostListed listed.
  void keepfirst() {
    std::stable_sort(list.begin(), list.end(), [](const Finding &a, const Finding &b) {
      return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    for (size_t i = kMostListed; i < list.size(); ++i) ++unlisted[list[i].kind];
    if (list.size() > kMostListed) list.resize(kMostListed);
    seen.clear();
    for (size_t i = 0; i < list.size(); ++i) {
      seen[std::make_tuple(static_cast<int>(list[i].kind), list[i].id, list[i].text)] = i;
    }
  }
  size_t count(Kind kind) const {
    return unlisted[kind] +
           static_cast<size_t>(std::count_if(list.begin(), list.end(),
                                             [&](const Finding &f) { return f.kind == kind; }));
  }
  size_t countunlisted() const {
    return unlisted[kFehler] + unlisted[kWarnung] + unlisted[kHinweis];
  }
};

// A name from the file, quoted so that blanks at its ends show.
std::string quoted(const std::string &cp437) {
  return "'" + console::cp437ToUtf8(cp437) + "'";
}

std::string number(long n, const char *one, const char *many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

bool isprefix(const std::string &prefix, const std::string &text) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The classes whose row a credited name can go to: those whose kept name begins it. Which of
// them takes the point depends on the order of the results at that moment.
std::vector<size_t> candidates(const Quiz &quiz, const std::string &name) {
  std::vector<size_t> out;
  for (size_t c = 0; c < quiz.classes.size(); ++c) {
    if (isprefix(quiz.classes[c].kept, name)) out.push_back(c);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Names that almost match.

unsigned char foldletter(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
  switch (c) {  // the capitals of CP437 and their small letters
    case 0x8E:
      return 0x84;  // Ä ä
    case 0x99:
      return 0x94;  // Ö ö
    case 0x9A:
      return 0x81;  // Ü ü
    case 0x90:
      return 0x82;  // É é
    case 0x80:
      return 0x87;  // Ç ç
    case 0x8F:
      return 0x86;  // Å å
    case 0x92:
      return 0x91;  // Æ æ
    case 0xA5:
      return 0xA4;  // Ñ ñ
    default:
      return c;
  }
}

std::string folded(const std::string &text, bool dropBlanks, bool foldCase) {
  std::string out;
  for (unsigned char c : text) {
    if (dropBlanks && c == ' ') continue;
    out += static_cast<char>(foldCase ? foldletter(c) : c);
  }
  return out;
}

// Edits from one to the other, a swap of two neighbours counting as one edit: the typos of
// an author.
size_t editdistance(const std::string &a, const std::string &b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min(
          {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1] ? 1 : 0)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

// How `name` is near the class `kept`, or empty when it is not.
std::string nearness(const std::string &name, const std::string &kept) {
  // A name matches when the class begins it, so the class is compared with its start.
  auto begins = [](const std::string &a, const std::string &b) { return isprefix(b, a); };
  if (begins(folded(name, false, true), folded(kept, false, true))) {
    return "abweichende Gro\xC3\x9F-/Kleinschreibung";
  }
  if (begins(folded(name, true, false), folded(kept, true, false)))
    return "abweichende Leerzeichen";
  if (begins(folded(name, true, true), folded(kept, true, true))) {
    return "abweichende Leerzeichen und Gro\xC3\x9F-/Kleinschreibung";
  }
  std::string a = folded(name, true, true);
  std::string b = folded(kept, true, true);
  // One letter against another is no typo; two letters may have one, five or more two.
  const size_t shorter = std::min(a.size(), b.size());
  const size_t allowed = shorter >= 5 ? 2 : shorter >= 2 ? 1 : 0;
  if (editdistance(a, b) <= allowed) {
    return "\xC3\xA4hnlich geschrieben";
  }
  return "";
}

// ---------------------------------------------------------------------------------------------
// The warnings.

void checkclassnames(const Quiz &quiz, Findings &findings) {
  for (size_t c = 0; c < quiz.classes.size(); ++c) {
    const ClassName &klasse = quiz.classes[c];
    const std::string name = quoted(klasse.full);
    if (isprefix(klasse.kept, kCounterRow)) {
      findings.warnat(1, klasse.column, "klasse-wie-zaehler",
                      (klasse.kept.empty() && quiz.lines[0].empty()
                           ? std::string("Zeile 1 ist leer: der leere Klassenname gilt")
                           : (klasse.kept.empty() ? std::string("der leere Klassenname")
                                                  : "der Klassenname " + name) +
                                 " ist") +
                          (klasse.kept.empty() && quiz.lines[0].empty() ? " als" : " der") +
                          " Anfang von 'Anzahl Fragen': die Klasse wird wie die Zeile 'Anzahl "
                          "Fragen' angezeigt und bekommt f\xC3\xBCr jede Antwort einen Punkt");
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
                        "der Klassenname " + name + " ist der Anfang von " +
                            quoted(quiz.classes[other].full) + ": den Punkt f\xC3\xBCr den Namen " +
                            quoted(quiz.classes[other].full) +
                            " bekommt die der beiden Klassen, die in der Ergebnisliste zu "
                            "diesem Zeitpunkt weiter vorne steht");
      }
    }
    const int length = static_cast<int>(klasse.full.size());
    if (length > kClassNameLength) {
      findings.warnat(1, klasse.column, "klasse-zu-lang",
                      "der Klassenname " + name + " hat " + std::to_string(length) +
                          " Zeichen und wird auf " + std::to_string(kClassNameLength) +
                          " gek\xC3\xBCrzt: " + quoted(klasse.kept));
    } else if (length > kResultNameWidth) {
      findings.warnat(1, klasse.column, "klasse-zu-breit",
                      "der Klassenname " + name + " hat " + std::to_string(length) +
                          " Zeichen: ab " + std::to_string(kResultNameWidth + 1) +
                          " Zeichen ragt der Eintrag in der Ergebnisliste in die "
                          "n\xC3\xA4"
                          "chste Spalte");
    }
  }
}

// What is wrong with the form of a name on line 1 or under an answer, whichever it is. A
// blank at the end of a name that still credits its class is harmless: a note.
void checknameform(long line, int column, const std::string &name, const char *what, bool credits,
                   Findings &findings) {
  if (name.empty()) return;
  if (name.front() == ' ') {
    findings.warnat(line, column, "leerzeichen",
                    std::string(what) + " " + quoted(name) + " hat ein Leerzeichen am Anfang");
  } else if (name.back() == ' ') {
    findings.add(line, column + static_cast<int>(name.size()) - 1, credits ? kHinweis : kWarnung,
                 "leerzeichen-am-ende",
                 std::string(what) + " " + quoted(name) + " hat ein Leerzeichen am Ende");
  }
  if (name.front() == ';') {
    findings.warnat(line, column, "semikolon",
                    std::string(what) + " " + quoted(name) +
                        " beginnt mit ';': steht ';' doppelt oder am Zeilenanfang?");
  }
}

// Where a name credits a class by its start while the rest holds more names, joined as an
// author may join them: ',', a tab, blanks or "und". Returns the column of the first join and
// the classes that the rest names, which get nothing.
bool splitbyothers(const Quiz &quiz, const std::string &name, size_t taken, size_t *at,
                   std::vector<size_t> *losers) {
  const std::string rest = name.substr(taken);
  if (rest.empty() || std::string(",\t ").find(rest[0]) == std::string::npos) return false;
  *at = taken;
  std::string word;
  auto close = [&] {
    if (word.empty() || word == "und") {
      word.clear();
      return;
    }
    for (size_t c : candidates(quiz, word)) {
      if (std::find(losers->begin(), losers->end(), c) == losers->end()) losers->push_back(c);
    }
    word.clear();
  };
  for (char ch : rest) {
    if (ch == ',' || ch == '\t' || ch == ' ') {
      close();
    } else {
      word += ch;
    }
  }
  close();
  return !losers->empty();
}

// A separator other than ';' between the class names of line 1: the class line is then one
// name, or a few, that no name under an answer matches.
bool checkseparators(const Quiz &quiz, Findings &findings) {
  for (const ClassName &klasse : quiz.classes) {
    const size_t at = klasse.full.find_first_of(",\t");
    if (at == std::string::npos) continue;
    findings.warnat(1, klasse.column + static_cast<int>(at), "trenner-zeile-1",
                    std::string("die Klassennamen in Zeile 1 sind mit ") +
                        (klasse.full[at] == ',' ? "','" : "Tabulatoren") +
                        " getrennt: Klassennamen werden mit ';' getrennt");
    return true;
  }
  return false;
}

// A title on line 1 pushes the class line down among the comments before the first question;
// the names that find no class then all match the classes of that line.
bool checkclassesbelow(const Quiz &quiz, const std::vector<std::string> &unknown,
                       Findings &findings) {
  if (unknown.empty()) return false;
  for (const auto &[i, text] : quiz.lines.kept) {
    if (i == 0 || text.empty()) continue;
    if (quiz.inQuestion.count(i)) break;
    const std::vector<std::string> below = fields(text, kMaxClasses);
    bool all = std::all_of(unknown.begin(), unknown.end(), [&](const std::string &name) {
      return std::any_of(below.begin(), below.end(), [&](const std::string &klasse) {
        return isprefix(klasse.substr(0, kClassNameLength), name);
      });
    });
    if (!all) continue;
    findings.warn(1, "titel-in-zeile-1",
                  "die Namen unter den Antworten passen nicht zu Zeile 1, aber zu Zeile " +
                      std::to_string(i + 1) +
                      ": die Klassen geh\xC3\xB6ren in die erste Zeile der Datei, ein Titel "
                      "erst in die Zeilen darunter");
    return true;
  }
  return false;
}

// The findings that follow from one wrong line 1 become further places of the one on line 1.
void foldintoline1(Findings &findings, const char *cause) {
  auto first = std::find_if(findings.list.begin(), findings.list.end(),
                            [&](const Finding &f) { return f.id == cause; });
  if (first == findings.list.end()) return;
  const size_t keep = static_cast<size_t>(first - findings.list.begin());
  std::vector<Finding> left;
  Finding cause_ = *first;
  for (size_t i = 0; i < findings.list.size(); ++i) {
    const Finding &f = findings.list[i];
    const bool follows = f.id == "name-ohne-klasse" || f.id == "klasse-ohne-punkte" ||
                         f.id == "klasse-zu-breit" || f.id == "klasse-zu-lang";
    if (i == keep) continue;
    if (!follows) {
      left.push_back(f);
      continue;
    }
    for (long line : std::vector<long>(1, f.line)) {
      if (line != cause_.line && cause_.alsoAt.size() < kPlacesNamed &&
          std::find(cause_.alsoAt.begin(), cause_.alsoAt.end(), line) == cause_.alsoAt.end()) {
        cause_.alsoAt.push_back(line);
      }
    }
    cause_.repeats += 1 + f.repeats;
  }
  left.push_back(cause_);
  findings.list.swap(left);
  findings.keepfirst();
}

// The names under the answers of one question; the names that credit nothing are kept in
// `unknown` (the first ones), for what line 1 may have done wrong.
void checkcredits(const Quiz &quiz, const Question &question, std::vector<std::string> &unknown,
                  Findings &findings) {
  {
    for (const Answer &answer : question.slots) {
      if (answer.line == 0) continue;
      if (answer.atEnd) {
        findings.warn(answer.line, "klassenzeile-fehlt",
                      "die letzte Antwort hat keine Klassenzeile: sie wird angezeigt, bringt "
                      "aber keiner Klasse einen Punkt");
        continue;
      }
      const bool answerAsClassLine = answer.classText[0] == '!';
      if (answerAsClassLine) {
        findings.warn(answer.classLine, "klassenzeile-fehlt",
                      "die Klassenzeile beginnt mit '!': fehlt die Klassenzeile der Antwort "
                      "davor?");
      }
      for (size_t n = 0; n < answer.names(); ++n) {
        const std::string_view view = answer.view(n);
        if (answerAsClassLine && n == 0) continue;
        if (view.empty()) continue;  // an empty class line credits nothing, as meant
        // The common name: one class takes it, whole, and it has none of the forms below.
        const uint64_t mask = answer.takers[n];
        if (mask != 0 && (mask & (mask - 1)) == 0) {
          const size_t kept = quiz.classes[static_cast<size_t>(__builtin_ctzll(mask))].kept.size();
          if (view.size() == kept && view.front() != ' ' && view.back() != ' ' &&
              view.front() != ';') {
            continue;
          }
        }
        const std::string name(view);
        const int column = answer.column(n);
        std::vector<size_t> takers = classesof(answer.takers[n]);
        checknameform(answer.classLine, column, name, "der Name", !takers.empty(), findings);
        if (takers.empty()) {
          std::string text = "der Name " + quoted(name) +
                             " passt zu keiner Klasse in Zeile 1 und bringt keinen Punkt";
          int shown = 0;
          for (const ClassName &klasse : quiz.classes) {
            std::string how = nearness(name, klasse.kept);
            if (how.empty() || shown == 3) continue;
            text += (shown++ ? ", " : "; vielleicht gemeint: ") + quoted(klasse.full) + " (" + how +
                    ")";
          }
          findings.warnat(answer.classLine, column, "name-ohne-klasse", text);
          if (unknown.size() < 256 &&
              std::find(unknown.begin(), unknown.end(), name) == unknown.end()) {
            unknown.push_back(name);
          }
          continue;
        }
        size_t longest = takers[0];
        for (size_t t : takers) {
          if (quiz.classes[t].kept.size() > quiz.classes[longest].kept.size()) longest = t;
        }
        size_t at = 0;
        std::vector<size_t> losers;
        if (splitbyothers(quiz, name, quiz.classes[longest].kept.size(), &at, &losers)) {
          std::string lost;
          for (size_t l = 0; l < losers.size(); ++l) {
            lost += (l ? ", " : "") + quoted(quiz.classes[losers[l]].full);
          }
          findings.warnat(answer.classLine, column + static_cast<int>(at), "name-mit-trenner",
                          "der Name " + quoted(name) + " bringt nur der Klasse " +
                              quoted(quiz.classes[longest].full) + " einen Punkt, " + lost +
                              (losers.size() == 1 ? " geht" : " gehen") +
                              " leer aus: Namen werden mit ';' getrennt");
        }
        if (takers.size() > 1) {
          std::string text = "der Name " + quoted(name) + " passt zu mehreren Klassen:";
          for (size_t t = 0; t < takers.size(); ++t) {
            text += (t ? ", " : " ") + quoted(quiz.classes[takers[t]].full);
          }
          findings.warnat(answer.classLine, column, "name-mehrdeutig",
                          text +
                              "; den Punkt bekommt die, die in der Ergebnisliste zu diesem "
                              "Zeitpunkt am weitesten vorne steht");
        }
      }
    }
  }
}

// Line 1 as a whole, once every question has been read.
void checkline1(const Quiz &quiz, Findings &findings) {
  for (const ClassName &klasse : quiz.classes) {
    checknameform(1, klasse.column, klasse.full, "der Klassenname", false, findings);
  }
  if (checkseparators(quiz, findings)) return;
  if (checkclassesbelow(quiz, quiz.unknown, findings)) return;
  // Line 1 in other letter case than every name that credits nothing.
  if (quiz.unknown.size() < 2) return;
  const bool caseOnly =
      std::all_of(quiz.unknown.begin(), quiz.unknown.end(), [&](const std::string &name) {
        return std::any_of(quiz.classes.begin(), quiz.classes.end(), [&](const ClassName &c) {
          return isprefix(folded(c.kept, false, true), folded(name, false, true));
        });
      });
  if (!caseOnly) return;
  findings.warn(1, "gross-klein-zeile-1",
                "die Namen unter den Antworten weichen von den Klassennamen in Zeile 1 nur in "
                "der Gro\xC3\x9F-/Kleinschreibung ab: sie z\xC3\xA4hlt beim Vergleich mit");
}

bool blank(const std::string &text) {
  return text.find_first_not_of(' ') == std::string::npos;
}

// The dialogue shows the answers up to the first empty one: the rest can neither be seen nor
// chosen. A text of blanks alone shows as nothing.
void checkemptytexts(const Question &question, Findings &findings) {
  {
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
}

void checkuncredited(const Quiz &quiz, Findings &findings) {
  if (quiz.questions.empty()) return;  // said once for the whole file
  std::vector<bool> credited(quiz.classes.size(), false);
  for (size_t c = 0; c < quiz.classes.size(); ++c) {
    // Such a class takes the point of the counter row on every answer.
    credited[c] = isprefix(quiz.classes[c].kept, kCounterRow);
  }
  uint64_t any = 0;
  for (const Question &question : quiz.questions) {
    for (const Answer &answer : question.slots) {
      for (uint64_t mask : answer.takers) any |= mask;
    }
  }
  for (size_t c = 0; c < quiz.classes.size(); ++c) {
    if (credited[c] || (any >> c & 1)) continue;
    findings.warnat(
        1, quiz.classes[c].column, "klasse-ohne-punkte",
        "keine Antwort bringt der Klasse " + quoted(quiz.classes[c].full) + " einen Punkt");
  }
}

void checkstrayanswers(const Quiz &quiz, Findings &findings) {
  auto warn = [&](size_t i) {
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

// The row of the prompt under the question, laid out by the dialogue's own code in the screen
// model alone.
int promptrow(const Question &question) {
  static console::NullFrontend nowhere;
  static Tquestion shown;
  std::memset(&shown, 0, sizeof shown);
  std::snprintf(shown.quest, sizeof shown.quest, "%s", question.text.c_str());
  for (size_t i = 0; i < question.slots.size() && i < kMaxAnswers; ++i) {
    std::snprintf(shown.answer[i].answ, sizeof shown.answer[i].answ, "%s",
                  question.slots[i].text.c_str());
  }
  console::attach(&nowhere);
  showquestion(shown);
  return console::row();
}

void checklayout(const Quiz &quiz, const Question &question, Findings &findings) {
  const int classes = static_cast<int>(quiz.classes.size());
  const int firstResultsRow = 24 - classes / 3;
  {
    int row = promptrow(question);
    if (row < firstResultsRow) return;
    findings.warn(question.line, "frage-zu-lang",
                  "die Frage reicht mit ihren Antworten und der Eingabe bis Bildschirmzeile " +
                      std::to_string(row) + ", die Ergebnisliste beginnt bei " +
                      number(classes, "Klasse", "Klassen") + " schon in Bildschirmzeile " +
                      std::to_string(firstResultsRow) +
                      ": die Frage \xC3\xBC"
                      "berschreibt einen Teil der Ergebnisse");
  }
}

void checkrepeats(const Quiz &quiz, Findings &findings) {
  if (quiz.questions.empty()) {
    findings.warn(1, "keine-frage", "die Datei hat keine Frage: keine Zeile beginnt mit '?'");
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

void checkcontrols(const Quiz &quiz, Findings &findings) {
  findings.unlisted[kWarnung] += quiz.moreControls;
  for (const Control &control : quiz.controls) {
    // A tab between the class names of line 1 is told as a separator, once.
    if (control.line == 1 && control.byte == '\t') continue;
    char code[8];
    std::snprintf(code, sizeof code, "\\x%02X", control.byte);
    findings.warnat(control.line, control.column, "steuerzeichen",
                    control.byte == 0
                        ? std::string("ein Nullbyte (\\x00): der Text endet f\xC3\xBCr das "
                                      "Programm hier, der Rest der Zeile wird nicht angezeigt")
                        : std::string("das Steuerzeichen ") + code + " wird als " +
                              quoted(std::string(1, static_cast<char>(control.byte))) +
                              " angezeigt");
  }
}

// ---------------------------------------------------------------------------------------------
// Design hints: what plays, but hardly as a choice.

// What one question offers to choose from; and, for each class, the classes that every answer
// crediting it credits as well.
void notedesign(Quiz &quiz, const Question &question, Findings &findings) {
  std::vector<uint64_t> &always = quiz.always;
  uint64_t &credited = quiz.credited;
  if (always.empty()) always.assign(quiz.classes.size(), ~uint64_t{0});
  {
    std::vector<const Answer *> answers;
    for (const Answer &answer : question.slots) {
      if (answer.line != 0) answers.push_back(&answer);
    }
    if (answers.size() == 1) {
      findings.note(question.line, 0, "eine-antwort",
                    "die Frage hat nur eine Antwort: es gibt nichts zu w\xC3\xA4hlen");
    }
    std::vector<uint64_t> credits;
    for (const Answer *answer : answers) {
      // The point of a name goes to the first of its classes in the list's order at the time;
      // for these hints, to the first in line 1.
      uint64_t classes = 0;
      for (uint64_t mask : answer->takers) classes |= mask & (~mask + 1);
      for (size_t c : classesof(classes)) always[c] &= classes & ~(uint64_t{1} << c);
      credited |= classes;
      credits.push_back(classes);
    }
    if (answers.size() > 1 &&
        std::all_of(credits.begin(), credits.end(), [&](uint64_t c) { return c == credits[0]; })) {
      findings.note(question.line, 0, "keine-wahl",
                    "alle Antworten der Frage bringen denselben Klassen Punkte: die Wahl "
                    "\xC3\xA4ndert nichts");
    }
    for (size_t a = 0; a < answers.size(); ++a) {
      for (size_t b = 0; b < a; ++b) {
        if (answers[a]->text != answers[b]->text) continue;
        findings.note(answers[a]->line, 0, "antwort-doppelt",
                      "dieselbe Antwort steht in dieser Frage schon in Zeile " +
                          std::to_string(answers[b]->line));
        break;
      }
    }
  }
}

void notealone(const Quiz &quiz, Findings &findings) {
  const std::vector<uint64_t> &always = quiz.always;
  for (size_t c = 0; c < quiz.classes.size() && c < always.size(); ++c) {
    if (!(quiz.credited >> c & 1) || always[c] == 0) continue;
    findings.note(1, quiz.classes[c].column, "klasse-nie-allein",
                  "die Klasse " + quoted(quiz.classes[c].full) +
                      " kann nie allein vorne stehen: jede Antwort, die ihr einen Punkt bringt, "
                      "bringt auch " +
                      quoted(quiz.classes[classesof(always[c])[0]].full) + " einen");
  }
}

// ---------------------------------------------------------------------------------------------
// The bytes of the file: its encoding, its Ctrl-Z, the characters that CP437 lacks. Read
// through the descriptor the check opened, never by the name again.

// Hands the file's bytes to `take(bytes, length)`, a chunk at a time, so that a file of any
// size is looked at in the same little memory, and the length of each hole of a sparse file to
// `hole(length)`: zero bytes that need no reading. False on a read error.
template <typename Take, typename Hole>
bool eachchunk(int fd, Take take, Hole hole) {
  static unsigned char chunk[kTextChunk];
  struct stat status;
  const off_t size = fstat(fd, &status) == 0 ? status.st_size : 0;
  off_t offset = 0;
  for (;;) {
    off_t data = offset < size ? lseek(fd, offset, SEEK_DATA) : offset;
    if (data < 0 && errno == ENXIO) data = size;
    if (data > offset) {
      if (!hole(static_cast<unsigned long long>(data - offset))) return true;
      offset = data;
    }
    ssize_t got = pread(fd, chunk, sizeof chunk, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    offset += got;
    if (!take(chunk, static_cast<size_t>(got))) return true;
  }
}

int columnof(long long column) {
  return static_cast<int>(std::min<long long>(column, INT_MAX));
}

bool isletter(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || byte >= 0x80;
}

struct Bytes {
  bool utf8;
  const std::set<long> *shown;  // the lines whose text is shown
  Findings *findings;
  long line = 1;
  long long column = 0;  // characters of the line so far
  bool ctrlZ = false;
  long ctrlZLine = 0;
  long long ctrlZColumn = 0;
  bool restHasText = false;  // behind the Ctrl-Z
  long lostLines = 0;
  long lostQuestions = 0;
  bool lineStart = true;
  // UTF-8 files: the characters of the line already reported.
  utf8::Decoder decoder;
  bool atStart = true;
  std::u32string seen;
  // Other files: the letters that tell the encoding, and the lines that are not UTF-8.
  size_t latin1 = 0, cp437 = 0;
  long firstLatin1 = 0;
  long long firstLatin1Column = 0;
  unsigned char before = '\n';
  utf8::Decoder lineDecoder;
  bool lineBad = false, lineGood = false;
  long long lineBadColumn = 0;
  long goodLines = 0;
  std::vector<std::pair<long, long long>> badLines;  // the first ones, and their first column
  long moreBadLines = 0;
};

void endline(Bytes &b) {
  if (!b.utf8) {
    if (b.lineBad) {
      if (b.badLines.size() < kMostListed) {
        b.badLines.emplace_back(b.line, b.lineBadColumn);
      } else {
        ++b.moreBadLines;
      }
    } else if (b.lineGood) {
      ++b.goodLines;
    }
    b.lineBad = b.lineGood = false;
    b.lineDecoder = utf8::Decoder();
  }
  b.seen.clear();
  ++b.line;
  b.column = 0;
  b.lineStart = true;
}

void takeutf8(Bytes &b, unsigned char byte) {
  const char32_t c = b.decoder.add(byte);
  if (c == utf8::kMore) return;
  const bool mark = c == 0xFEFF && b.atStart;
  b.atStart = false;
  if (mark) return;
  ++b.column;
  if (c < 0x80 || c == utf8::kInvalid || console::unicodeToCp437(c) >= 0) return;
  if (!b.shown->count(b.line) || b.seen.find(c) != std::u32string::npos) return;
  b.seen += c;
  std::string glyph;
  console::appendUtf8(glyph, c);
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  const unsigned char standIn = cp437ofcharacter(c);
  const std::string text = "das Zeichen '" + glyph + "' (" + code +
                           ") gibt es in CP437 nicht: es wird als " +
                           quoted(std::string(1, static_cast<char>(standIn))) + " angezeigt";
  // A dash shown as '-' or a typographic quote as '"' reads as meant.
  if (standIn < 0x80) {
    b.findings->note(b.line, columnof(b.column), "zeichen-ersetzt", text);
  } else {
    b.findings->warnat(b.line, columnof(b.column), "zeichen-fehlt", text);
  }
}

void takeother(Bytes &b, unsigned char byte, unsigned char after) {
  ++b.column;
  if (byte >= 0x80) {
    // The line as UTF-8: any byte beyond ASCII that is no part of a character marks it.
    const char32_t c = b.lineDecoder.add(byte);
    if (c == utf8::kInvalid) {
      if (!b.lineBad) b.lineBadColumn = b.column;
      b.lineBad = true;
    } else if (c != utf8::kMore) {
      b.lineGood = true;
    }
    // Windows-1252 quotes and dashes stand at the edges of words, CP437's letters inside.
    const bool closes = (byte == 0x93 || byte == 0x94) && isletter(b.before) && !isletter(after);
    const bool dash = byte == 0x96 && b.before == ' ' && after == ' ';
    const bool dots = byte == 0x85 && (isletter(b.before) || b.before == '.') && !isletter(after);
    const bool opens = byte == 0x84 && !isletter(b.before) && isletter(after);
    if (closes || dash || dots || byte == 0xC4 || byte == 0xD6 || byte == 0xDC || byte == 0xE4 ||
        byte == 0xF6 || byte == 0xFC || byte == 0xDF) {
      if (b.firstLatin1 == 0) {
        b.firstLatin1 = b.line;
        b.firstLatin1Column = b.column;
      }
      ++b.latin1;
    } else if (!opens && (byte == 0x8E || byte == 0x99 || byte == 0x9A || byte == 0x84 ||
                          byte == 0x94 || byte == 0x81 || byte == 0xE1)) {
      ++b.cp437;
    }
  } else if (b.lineDecoder.inside()) {
    if (!b.lineBad) b.lineBadColumn = b.column;
    b.lineBad = true;
    b.lineDecoder = utf8::Decoder();
  }
  b.before = byte;
}

bool takechunk(Bytes &b, const unsigned char *bytes, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const unsigned char byte = bytes[i];
    if (b.ctrlZ) {
      // What stands behind the Ctrl-Z: counted, never read.
      if (byte == '\n') {
        ++b.lostLines;
        b.lineStart = true;
        continue;
      }
      if (byte != '\r' && byte != ' ' && byte != '\t' && byte != 0x1A) b.restHasText = true;
      if (b.lineStart && byte == '?') ++b.lostQuestions;
      b.lineStart = false;
      continue;
    }
    if (byte == 0x1A) {
      b.ctrlZ = true;
      b.ctrlZLine = b.line;
      b.ctrlZColumn = b.column + 1;
      b.lineStart = b.column == 0;
      continue;
    }
    if (byte == '\r') continue;
    if (byte == '\n') {
      endline(b);
      // The empty lines that follow change nothing but the count.
      size_t run = i + 1;
      constexpr uint64_t kFeeds = 0x0A0A0A0A0A0A0A0Aull;
      for (uint64_t word; run + 8 <= length; run += 8) {
        std::memcpy(&word, bytes + run, 8);
        if (word != kFeeds) break;
      }
      while (run < length && bytes[run] == '\n') ++run;
      b.line += static_cast<long>(run - i - 1);
      i = run - 1;
      continue;
    }
    b.lineStart = false;
    // Printable ASCII between two characters changes nothing but the column.
    if (byte >= 0x20 && byte < 0x7F && !(b.utf8 ? b.decoder.inside() : b.lineDecoder.inside())) {
      size_t run = i + 1;
      while (run < length && bytes[run] >= 0x20 && bytes[run] < 0x7F) ++run;
      b.atStart = false;
      b.column += static_cast<long long>(run - i);
      b.before = bytes[run - 1];
      i = run - 1;
      continue;
    }
    if (b.utf8) {
      takeutf8(b, byte);
    } else {
      takeother(b, byte, i + 1 < length ? bytes[i + 1] : ' ');
    }
  }
  return true;
}

// Zero bytes, as many as a hole holds: characters of the line, in either encoding.
bool takehole(Bytes &b, unsigned long long length) {
  if (b.ctrlZ) {
    b.restHasText = true;
    b.lineStart = false;
    return true;
  }
  if (!b.utf8 && b.lineDecoder.inside()) {
    if (!b.lineBad) b.lineBadColumn = b.column + 1;
    b.lineBad = true;
    b.lineDecoder = utf8::Decoder();
  }
  b.atStart = false;
  b.before = 0;
  b.lineStart = false;
  b.column += static_cast<long long>(length);
  return true;
}

bool checkbytes(int fd, bool utf8, const std::set<long> &shown, Findings &findings) {
  Bytes b;
  b.utf8 = utf8;
  b.shown = &shown;
  b.findings = &findings;
  if (!eachchunk(
          fd,
          [&](const unsigned char *bytes, size_t length) { return takechunk(b, bytes, length); },
          [&](unsigned long long length) { return takehole(b, length); })) {
    return false;
  }
  if (b.ctrlZ && b.restHasText) {
    // The line the Ctrl-Z stands in is lost from there on, and every line after it.
    const long lines = b.lostLines + (b.lineStart ? 0 : 1);
    findings.warnat(b.ctrlZLine, columnof(b.ctrlZColumn), "strg-z",
                    "ein Strg-Z (\\x1A) beendet hier die Datei f\xC3\xBCr das Programm: " +
                        number(lines, "Zeile", "Zeilen") + " danach mit " +
                        number(b.lostQuestions, "Frage", "Fragen") + " werden nie gelesen");
  }
  if (b.ctrlZ) {
    b.line = b.ctrlZLine;
  } else if (b.column > 0) {
    endline(b);
  }
  if (utf8) return true;
  if (b.goodLines > 0 && !b.badLines.empty()) {
    // Mostly UTF-8: a few lines keep the whole file from being read as UTF-8.
    for (const auto &[line, column] : b.badLines) {
      findings.warnat(line, columnof(column), "kodierung-gemischt",
                      "die Zeile ist nicht UTF-8-kodiert, anders als " +
                          number(b.goodLines, "andere Zeile", "andere Zeilen") +
                          ": wegen solcher Zeilen wird die ganze Datei als CP437 gelesen und "
                          "jeder Umlaut falsch angezeigt; bitte diese Zeilen korrigieren, nicht "
                          "die ganze Datei umwandeln");
    }
    findings.unlisted[kWarnung] += static_cast<size_t>(b.moreBadLines);
    return true;
  }
  if (b.latin1 == 0 || b.latin1 <= b.cp437) return true;
  findings.warnat(b.firstLatin1, columnof(b.firstLatin1Column), "kodierung",
                  "die Datei ist nicht UTF-8-kodiert; ihre Umlaute sehen nach Latin-1 oder "
                  "Windows-1252 aus und werden falsch angezeigt: bitte die Datei als UTF-8 "
                  "speichern");
  return true;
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
  std::vector<bool> takesCounter(classes);
  for (size_t c = 0; c < classes; ++c)
    takesCounter[c] = isprefix(quiz.classes[c].kept, kCounterRow);
  for (const Question &question : quiz.questions) {
    std::fill(best.begin(), best.end(), 0);
    for (const Answer &answer : question.slots) {
      if (answer.line == 0) continue;
      for (size_t c = 0; c < classes; ++c) points[c] = takesCounter[c] ? 1 : 0;
      for (uint64_t mask : answer.takers) {
        for (; mask != 0; mask &= mask - 1) ++points[static_cast<size_t>(__builtin_ctzll(mask))];
      }
      for (size_t c = 0; c < classes; ++c) best[c] = std::max(best[c], points[c]);
    }
    for (size_t c = 0; c < classes; ++c) {
      questions[c] += best[c] > 0;
      most[c] += best[c];
    }
  }
  for (size_t c = 0; c < classes; ++c) {
    const std::string klasse = "die Klasse " + quoted(quiz.classes[c].full);
    findings.note(1, quiz.classes[c].column, "reichweite",
                  questions[c] == 0
                      ? klasse + " kann in keiner Frage Punkte bekommen"
                      : klasse + " kann in " + std::to_string(questions[c]) + " von " +
                            number(static_cast<long>(quiz.questions.size()), "Frage", "Fragen") +
                            " Punkte bekommen, h\xC3\xB6"
                            "chstens " +
                            number(most[c], "Punkt", "Punkte"));
  }
}

// ---------------------------------------------------------------------------------------------
// The faults that the program refuses, pointed where the fix is.

// Where the reader notices a fault later than its cause, the finding goes to the line to fix,
// with the line where it was noticed as a note. `lineat` gives the text of a line near it.
template <typename Lineat>
void pointfault(Finding &f, Lineat lineat) {
  char orEnd[kReasonSize], answer[kReasonSize], none[kReasonSize];
  faultreason(kAnswerOrEndExpected, orEnd);
  faultreason(kAnswerExpected, answer);
  faultreason(kQuestionWithoutAnswers, none);
  const std::string answerOrEnd = console::cp437ToUtf8(orEnd);
  const std::string answerExpected = console::cp437ToUtf8(answer);
  const std::string withoutAnswers = console::cp437ToUtf8(none);
  if (f.line < 2) return;
  const std::string text = lineat(f.line);
  if (f.text == answerOrEnd && !text.empty() && blank(text)) {
    f.text =
        "die Zeile enth\xC3\xA4lt nur Leerzeichen: eine Leerzeile, die die Antworten "
        "beendet, muss ganz leer sein";
  } else if (f.text == answerOrEnd && f.line > 2 && lineat(f.line - 1).empty() &&
             !lineat(f.line - 2).empty() && lineat(f.line - 2)[0] == '!') {
    f.noticed = f.line;
    f.line -= 2;
    f.text = "der Antwort fehlt ihre Klassenzeile: die Leerzeile darunter (Zeile " +
             std::to_string(f.line + 1) +
             ") gilt als ihre leere Klassenzeile und beendet die Antworten nicht";
  } else if ((f.text == answerExpected && text.empty()) || f.text == withoutAnswers) {
    // A question line with nothing under it: most often a comment that begins with '?'.
    const long question = f.text == withoutAnswers ? f.line : f.line - 1;
    if (f.line != question) f.noticed = f.line;
    f.line = question;
    f.text =
        "die Zeile beginnt mit '?' und z\xC3\xA4hlt deshalb als Frage, hat aber keine "
        "Antwort: eine Zeile, die mit '?' beginnt, ist nie ein Kommentar";
  }
}

// Takes one fault into the findings, pointed where the fix is.
void addfault(void *context, long line, const char *reason) {
  Faultcontext &faults = *static_cast<Faultcontext *>(context);
  Finding f{line, 0, kFehler, "", console::cp437ToUtf8(reason), 0, {}, 0};
  pointfault(f, [&](long at) -> std::string {
    const long back = faults.number - at;
    return back == 0   ? faults.current
           : back == 1 ? faults.previous
           : back == 2 ? faults.before
                       : "";
  });
  Finding *added = faults.findings->add(f.line, kFehler, f.text);
  if (added != nullptr) added->noticed = f.noticed;
}

// ---------------------------------------------------------------------------------------------
// Opening: a name, or standard input, through one descriptor.

// The German reason for a file that cannot be checked.
std::string whynot(int error) {
  switch (error) {
    case ENOENT:
      return "Datei nicht gefunden";
    case EACCES:
    case EPERM:
      return "keine Leserechte";
    case EISDIR:
      return "ist ein Ordner, keine Datei";
    default:
      return "nicht lesbar";
  }
}

// A descriptor of what comes on standard input, read from its start: the input itself when it
// is a plain file there, else a copy of it in an unnamed file. -1 with errno on failure.
int standardinput() {
  struct stat status;
  if (fstat(STDIN_FILENO, &status) == 0 && S_ISREG(status.st_mode) &&
      lseek(STDIN_FILENO, 0, SEEK_CUR) == 0) {
    return fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
  }
  FILE *copy = std::tmpfile();
  if (copy == nullptr) return -1;
  int fd = fcntl(fileno(copy), F_DUPFD_CLOEXEC, 3);
  std::fclose(copy);
  if (fd < 0) return -1;
  static char buffer[kTextChunk];
  for (;;) {
    ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      close(fd);
      errno = error;
      return -1;
    }
    if (got == 0) break;
    for (ssize_t put = 0; put < got;) {
      ssize_t wrote = write(fd, buffer + put, static_cast<size_t>(got - put));
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote < 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
      }
      put += wrote;
    }
  }
  return fd;
}

}  // namespace

void (*checkhook)(const char *name) = nullptr;

namespace {

// What the check of one file found.
struct Report {
  std::string name;  // as given, raw
  Findings findings;
  long questions = 0;
  long classes = 0;
  int status = kCheckClean;
};

// A silencing comment holds for the question block below it, up to the next question, or for
// the whole file when it stands above the first question. Its reach is known once the second
// question below it has been read; a block is checked only after that.
void addsilencer(Quiz &quiz, long line, const std::string &list, bool wholeFile) {
  std::vector<Silence> &silences = quiz.findings->silences;
  if (silences.size() >= kMostListed) return;
  Silence silence{line, wholeFile ? 0 : LONG_MAX, {}};
  std::string id;
  for (char c : list + ",") {
    if (c == ',' || c == ' ') {
      if (!id.empty()) silence.ids.insert(id);
      id.clear();
    } else {
      id += c;
    }
  }
  silences.push_back(silence);
}

void questionseen(Quiz &quiz, long line) {
  for (Silence &silence : quiz.findings->silences) {
    if (silence.to == LONG_MAX && ++silence.questions == 2) silence.to = line - 1;
  }
}

// The checks of one question, made as soon as it is read.
void checkquestion(Quiz &quiz, const Question &question) {
  Findings &findings = *quiz.findings;
  checkcredits(quiz, question, quiz.unknown, findings);
  checkemptytexts(question, findings);
  checklayout(quiz, question, findings);
  notedesign(quiz, question, findings);
}

Report checkone(const char *name, const Tcheckoptions &options) {
  Report report;
  report.name = name;
  Findings &findings = report.findings;
  findings.quiet = options.quiet;
  auto failed = [&](const std::string &why) {
    findings = Findings();  // a file that could not be read through is judged by that alone
    findings.add(0, kFehler, why);
    report.status = kCheckFaults;
    report.questions = report.classes = 0;
    return report;
  };
  const bool input = std::strcmp(name, kStandardInput) == 0;
  // Not waiting for a writer, should the name be a pipe.
  int fd = input ? standardinput() : open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return failed(whynot(errno));
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    const bool folder = S_ISDIR(status.st_mode);
    close(fd);
    return failed(folder ? kIsAFolder : kNotAPlainFile);
  }
  // The stream takes one descriptor; the bytes are read through its duplicate, which shares
  // the one open file.
  const int bytesfd = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  Tquestionfile *dat = bytesfd < 0 ? nullptr : openquestionfilefd(fd);
  const std::string changed = std::string(name) +
                              " wurde w\xC3\xA4hrend der Pr\xC3\xBC"
                              "fung ver\xC3\xA4ndert";
  if (dat == nullptr) {
    struct stat now;
    const bool same = bytesfd >= 0 && fstat(bytesfd, &now) == 0 && now.st_size == status.st_size &&
                      now.st_mtim.tv_sec == status.st_mtim.tv_sec &&
                      now.st_mtim.tv_nsec == status.st_mtim.tv_nsec;
    if (bytesfd >= 0) close(bytesfd);
    if (bytesfd < 0) close(fd);
    return failed(same ? "nicht lesbar" : changed);
  }
  Quiz quiz;
  quiz.findings = &findings;
  Tfilecheck startup;
  Faultcontext faults;
  faults.findings = &findings;
  startup.report = addfault;
  startup.context = &faults;
  const bool utf8 = readasutf8(dat);
  // Its buffer is large: kept off the stack.
  auto reader = std::make_unique<Tblocklines>(bytesfd, utf8);
  bool read = readlines(*reader, quiz, startup, faults);
  reader.reset();
  if (read) {
    // A silencer below the last question silences nothing.
    for (Silence &silence : findings.silences) {
      if (silence.to == LONG_MAX && silence.questions == 0) silence.to = silence.from;
    }
    checkclassnames(quiz, findings);
    checkline1(quiz, findings);
    checkuncredited(quiz, findings);
    checkcontrols(quiz, findings);
    checkstrayanswers(quiz, findings);
    checkrepeats(quiz, findings);
    std::set<long> shown = {1};
    for (const Question &question : quiz.questions) {
      shown.insert(question.line);
      for (const Answer &answer : question.slots) {
        if (answer.line) shown.insert(answer.line);
      }
    }
    read = checkbytes(bytesfd, utf8, shown, findings);
  }
  if (checkhook) checkhook(name);
  const Tfilestate state = filestate(dat);
  close(bytesfd);
  closequestionfile(dat);
  if (state == kFileChanged) return failed(changed);
  if (!read || state != kFileUnchanged) return failed("nicht lesbar");
  findings.keepfirst();
  foldintoline1(findings, "trenner-zeile-1");
  foldintoline1(findings, "titel-in-zeile-1");
  foldintoline1(findings, "gross-klein-zeile-1");
  notealone(quiz, findings);
  notereach(quiz, findings);
  report.questions = static_cast<long>(quiz.questions.size());
  report.classes = static_cast<long>(quiz.classes.size());
  report.status = findings.count(kFehler) > 0    ? kCheckFaults
                  : findings.count(kWarnung) > 0 ? kCheckWarnings
                                                 : kCheckClean;
  return report;
}

// ---------------------------------------------------------------------------------------------
// Writing.

std::string placestext(const Finding &f) {
  if (f.repeats == 0) return "";
  std::string text = " (und " +
                     number(static_cast<long>(f.repeats), "weitere Stelle", "weitere Stellen") +
                     ": Zeile ";
  for (size_t i = 0; i < f.alsoAt.size(); ++i)
    text += (i ? ", " : "") + std::to_string(f.alsoAt[i]);
  return text + (f.repeats > f.alsoAt.size() ? ", \xE2\x80\xA6)" : ")");
}

std::string where(const Finding &f) {
  if (f.line <= 0) return "";
  return std::to_string(f.line) + ":" + (f.column > 0 ? std::to_string(f.column) + ":" : "");
}

void writeline(FILE *out, const std::string &name, const std::string &utf8) {
  static const console::GlyphWriter writer;
  // Findings that never arrive must not pass for a clean file.
  if (std::fprintf(out, "%s:%s\n", writer.encode(console::safetext(name)).c_str(),
                   writer.encode(console::safetext(utf8)).c_str()) < 0) {
    console::outputFailed(stderr, errno);
  }
}

const char *const kKinds[] = {"Fehler", "Warnung", "Hinweis"};
const char *const kSeverities[] = {"error", "warning", "note"};

std::string summary(const Report &report) {
  const Findings &findings = report.findings;
  return number(static_cast<long>(findings.count(kFehler)), "Fehler", "Fehler") + ", " +
         number(static_cast<long>(findings.count(kWarnung)), "Warnung", "Warnungen") + ", " +
         number(report.questions, "Frage", "Fragen") + ", " +
         number(report.classes, "Klasse", "Klassen");
}

std::string unlistedtext(const Report &report) {
  return number(static_cast<long>(report.findings.countunlisted()), "weiterer Befund",
                "weitere Befunde") +
         " nach den ersten " + std::to_string(kMostListed) +
         " werden nicht einzeln aufgef\xC3\xBChrt";
}

void writetext(FILE *out, const Report &report) {
  for (const Finding &f : report.findings.list) {
    std::string text = f.text + placestext(f);
    if (!f.id.empty()) text += " [" + f.id + "]";
    writeline(out, report.name, where(f) + " " + kKinds[f.kind] + ": " + text);
    if (f.noticed > 0) {
      writeline(out, report.name, std::to_string(f.noticed) + ": Hinweis: hier bemerkt");
    }
  }
  if (report.findings.countunlisted() > 0) writeline(out, report.name, " " + unlistedtext(report));
  writeline(out, report.name, " " + summary(report));
}

// A JSON string of UTF-8 text, its controls escaped first as in the text form.
std::string json(const std::string &utf8) {
  std::string out = "\"";
  for (unsigned char c : console::safetext(utf8)) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04X", c);
      out += code;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string jsonreport(const Report &report) {
  const Findings &findings = report.findings;
  std::string out = "{\"file\":" + json(report.name) + ",\"findings\":[";
  bool first = true;
  for (const Finding &f : findings.list) {
    out += first ? "\n  " : ",\n  ";
    first = false;
    out += "{\"file\":" + json(report.name) + ",\"line\":" + std::to_string(f.line);
    if (f.column > 0) out += ",\"column\":" + std::to_string(f.column);
    out += ",\"severity\":\"" + std::string(kSeverities[f.kind]) + "\"";
    out += ",\"id\":" + (f.id.empty() ? std::string("null") : json(f.id));
    out += ",\"message\":" + json(f.text + placestext(f));
    if (!f.alsoAt.empty()) {
      out += ",\"also\":[";
      for (size_t i = 0; i < f.alsoAt.size(); ++i) {
        out += (i ? "," : "") + std::to_string(f.alsoAt[i]);
      }
      out += "]";
    }
    if (f.noticed > 0) out += ",\"noticed\":" + std::to_string(f.noticed);
    out += "}";
  }
  out += "],\n \"counts\":{\"errors\":" + std::to_string(findings.count(kFehler)) +
         ",\"warnings\":" + std::to_string(findings.count(kWarnung)) +
         ",\"notes\":" + std::to_string(findings.count(kHinweis)) +
         ",\"unlisted\":" + std::to_string(findings.countunlisted()) +
         ",\"questions\":" + std::to_string(report.questions) +
         ",\"classes\":" + std::to_string(report.classes) +
         "},\"status\":" + std::to_string(report.status) + "}";
  return out;
}

int worse(int a, int b) {
  auto rank = [](int status) {
    return status == kCheckFaults ? 2 : status == kCheckWarnings ? 1 : 0;
  };
  return rank(a) >= rank(b) ? a : b;
}

void put(FILE *out, const std::string &text) {
  if (std::fputs(text.c_str(), out) == EOF) console::outputFailed(stderr, errno);
}

}  // namespace

int checkquizzes(const std::vector<const char *> &names, const Tcheckoptions &options, FILE *out) {
  int status = kCheckClean;
  if (options.json) put(out, "{\"files\":[\n");
  for (size_t i = 0; i < names.size(); ++i) {
    const Report report = checkone(names[i], options);
    status = worse(status, report.status);
    if (options.json) {
      put(out, (i ? ",\n" : "") + jsonreport(report));
    } else {
      writetext(out, report);
    }
  }
  if (options.json) put(out, "\n],\"status\":" + std::to_string(status) + "}\n");
  return status;
}

int checkquiz(const char *name, FILE *out) {
  return checkquizzes({name}, Tcheckoptions(), out);
}
