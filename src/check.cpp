// SPDX-License-Identifier: MIT
// The start-up check: each line is fed in order with what the check needs of it (its first
// character, its length in the file, its fields where they matter), and the check follows the
// blocks of every question as the selection would read them. A question line opens a reading;
// each line then advances every open reading, which ends at the empty line, at the file's end
// or at its first fault. The program stops at the first fault; `listfaults` goes on to the end.
// Below it, the authors' check of `typwahl --check`, which builds on both.
#include "src/check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "console/plain.h"
#include "console/safetext.h"
#include "console/utf8.h"
#include "src/questions.h"
#include "src/screens.h"
#include "src/strings.h"
#include "src/textmode.h"
#include "src/typwahl.h"

void faultreason(Tfault fault, char reason[kReasonSize]) {
  switch (fault) {
    case kLineTooLong:
      std::snprintf(reason, kReasonSize, "Zeile l\x84nger als %d Zeichen", kMaxLineLength);
      return;
    case kTooManyClasses:
      std::snprintf(reason, kReasonSize, "mehr als %d Klassen", kMaxClasses);
      return;
    case kTooManyQuestions:
      std::snprintf(reason, kReasonSize, "mehr als %d Fragen", kMaxQuestions);
      return;
    case kTooManyAnswers:
      std::snprintf(reason, kReasonSize, "mehr als %d Antworten", kMaxAnswers);
      return;
    case kAnswerTooLong:
      std::snprintf(reason, kReasonSize, "Antwort l\x84nger als %d Zeichen", kMaxAnswerLength);
      return;
    case kTooManyNames:
      std::snprintf(reason, kReasonSize, "mehr als %d Klassen unter einer Antwort",
                    kMaxNamesPerAnswer);
      return;
    case kNameTooLong:
      std::snprintf(reason, kReasonSize, "Klassenname l\x84nger als %d Zeichen", kMaxNameLength);
      return;
    case kAnswerExpected:
      std::snprintf(reason, kReasonSize, "Antwort erwartet (eine Zeile, die mit ! beginnt)");
      return;
    case kAnswerOrEndExpected:
      std::snprintf(reason, kReasonSize, "Antwort oder Leerzeile erwartet");
      return;
    case kQuestionWithoutAnswers:
      std::snprintf(reason, kReasonSize, "Frage ohne Antworten");
      return;
  }
  reason[0] = '\0';
}

namespace {

void fail(Tfilecheck &check, long number, Tfault fault) {
  if (check.report != nullptr) {
    char reason[kReasonSize];
    faultreason(fault, reason);
    check.report(check.context, number, reason);
    return;
  }
  if (check.failed) return;
  check.failed = true;
  check.faultline = number;
  check.fault = fault;
}

// Both return false where the reading ends at a fault.
bool checkanswer(Tfilecheck &check, Treading &reading, const Tcheckedline &line) {
  if (reading.answers == kMaxAnswers) {
    fail(check, line.number, kTooManyAnswers);
    return false;
  }
  if (line.length - 1 > static_cast<unsigned long long>(kMaxAnswerLength)) {
    fail(check, line.number, kAnswerTooLong);
    return false;
  }
  ++reading.answers;
  reading.expect = Treading::kClassLine;
  return true;
}

bool checkclassline(Tfilecheck &check, const Tcheckedline &line) {
  if (line.fields > kMaxNamesPerAnswer) {
    fail(check, line.number, kTooManyNames);
    return false;
  }
  if (line.longestfield > kMaxNameLength) {
    fail(check, line.number, kNameTooLong);
    return false;
  }
  return true;
}

// Feeds one line to a reading; false once the reading has ended.
bool advance(Tfilecheck &check, Treading &reading, const Tcheckedline &line) {
  switch (reading.expect) {
    case Treading::kFirstAnswer:
      if (line.first != '!') {
        fail(check, line.number, kAnswerExpected);
        return false;
      }
      return checkanswer(check, reading, line);
    case Treading::kClassLine:
      reading.expect = Treading::kAnswerOrEnd;
      return checkclassline(check, line);
    case Treading::kAnswerOrEnd:
      if (line.first == '\0') return false;
      if (line.first != '!') {
        fail(check, line.number, kAnswerOrEndExpected);
        return false;
      }
      return checkanswer(check, reading, line);
  }
  return false;
}

}  // namespace

bool wantsfields(const Tfilecheck &check, long number) {
  if (number == 1) return true;
  for (int r = 0; r < check.active; ++r) {
    if (check.readings[r].expect == Treading::kClassLine) return true;
  }
  return false;
}

void checkline(Tfilecheck &check, const Tcheckedline &line) {
  if (line.length > static_cast<unsigned long long>(kMaxLineLength)) {
    fail(check, line.number, kLineTooLong);
    if (check.report == nullptr) return;
  } else if (line.number == 1 && line.fields > kMaxClasses) {
    fail(check, line.number, kTooManyClasses);
    if (check.report == nullptr) return;
  }
  int kept = 0;
  for (int r = 0; r < check.active; ++r) {
    if (advance(check, check.readings[r], line)) check.readings[kept++] = check.readings[r];
  }
  check.active = kept;
  if (line.first != '?') return;
  if (++check.questions > kMaxQuestions) return fail(check, line.number, kTooManyQuestions);
  check.readings[check.active++] = {Treading::kFirstAnswer, line.number, 0};
}

void checkend(Tfilecheck &check) {
  for (int r = 0; r < check.active; ++r) {
    if (check.readings[r].expect == Treading::kFirstAnswer) {
      fail(check, check.readings[r].questionline, kQuestionWithoutAnswers);
    }
  }
  check.active = 0;
}

void measurefields(const char *text, Tcheckedline &line) {
  int longest = 0;
  line.fields = splitfields(text, INT_MAX,
                            [&](const char *, int length) { longest = std::max(longest, length); });
  line.longestfield = longest;
}

void checktextline(Tfilecheck &check, const char *text, long long length, long number) {
  Tcheckedline line = {number, text[0], static_cast<unsigned long long>(length), 0, 0};
  if (wantsfields(check, number)) measurefields(text, line);
  checkline(check, line);
}

bool checklines(FILE *dat, Tfilecheck &check) {
  std::rewind(dat);
  char text[kLineBuffer];
  long number = 0;
  long long length;
  while (!check.failed && (length = readtextline(dat, text)) >= 0) {
    checktextline(check, text, length, ++number);
  }
  if (std::ferror(dat)) return false;
  checkend(check);
  std::rewind(dat);
  return true;
}

bool listfaults(const char *name, void (*report)(void *context, long line, const char *reason),
                void *context) {
  FILE *dat = opentextmode(name);
  if (dat == nullptr) return false;
  Tfilecheck check;
  check.report = report;
  check.context = context;
  bool read = checklines(dat, check);
  std::fclose(dat);
  return read;
}

int checkfile(FILE *dat, char message[kMessageSize]) {
  const Tscanned *scan = scanned(dat);
  if (scan == nullptr) {
    readfailure(dateiname, message, kMessageSize);
    return FALSE;
  }
  if (!scan->refused) return TRUE;
  char reason[kReasonSize];
  faultreason(scan->fault, reason);
  std::snprintf(message, kMessageSize, "Fehler in %s, Zeile %ld: %s",
                screenname(dateiname, kScreenColumns / 2).c_str(), scan->faultline, reason);
  return FALSE;
}

// =============================================================================================
// The authors' check: the file read through the program's own line reader, its faults from
// `listfaults`, and warnings about what would surprise its author at play.

namespace {

// ---------------------------------------------------------------------------------------------
// The file as the program reads it.

struct Answer {
  long line = 0;       // the answer line; 0 for a slot that the loader passes without an answer
  std::string text;    // without its '!'
  long classLine = 0;  // the line below the answer line
  std::vector<std::string> names;
};

struct Question {
  long line;
  std::string text;  // without its '?'
  std::vector<Answer> slots;
};

struct ClassName {
  std::string full;  // as written on line 1
  std::string kept;  // as the result list keeps it, cut to 19 characters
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

struct Quiz {
  Lines lines;
  std::vector<ClassName> classes;
  std::vector<Question> questions;
  std::set<size_t> inQuestion;  // the line indexes read as part of a question block
};

// Every line of the file as the program reads it, through its line reader: text mode, UTF-8
// to CP437, the line rules; what is kept of them, as Lines says. Each line is fed to `check`
// on the way, so that the faults need no reading of their own. False when the file cannot be
// opened or read.
bool readlines(const char *name, Lines &lines, bool *utf8, Tfilecheck &check) {
  FILE *dat = opentextmode(name);
  if (dat == nullptr) return false;
  *utf8 = readasutf8(dat);
  char text[kLineBuffer];
  size_t questions = 0;
  size_t reach = 0;  // the last line index that a block seen so far can reach
  size_t above = 0;  // lines with text kept above the first question
  long long length;
  for (size_t i = 0; (length = readtextline(dat, text)) >= 0; ++i) {
    lines.count = i + 1;
    checktextline(check, text, length, static_cast<long>(i + 1));
    if (text[0] == '?' && questions < kMaxQuestions) {
      ++questions;
      reach = i + kBlockReach;
    }
    const bool inReach = questions > 0 && i <= reach;
    const bool aboveQuestions = questions == 0 && text[0] != '\0' && above < kLinesAboveKept;
    if (i == 0 || inReach || aboveQuestions) {
      above += aboveQuestions;
      lines.kept.emplace(i, text);
    } else if (text[0] == '!') {
      if (lines.strays.size() < kMostListed) {
        lines.strays.push_back(i);
      } else {
        ++lines.moreStrays;
      }
    }
  }
  if (lines.count == 0) lines.count = 1;  // as the reader promises: an empty file is one line
  checkend(check);
  // A file that changed or failed to read since the start-up pass is no file to judge.
  const bool read = filestate(dat) == kFileUnchanged;
  std::fclose(dat);
  return read;
}

// The fields of a ';'-separated line by the program's splitting rule, at most `most`.
std::vector<std::string> fields(const std::string &text, int most) {
  std::vector<std::string> out;
  splitfields(text.c_str(), most,
              [&](const char *field, int length) { out.emplace_back(field, length); });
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
      slot.names = fields(lineat(i), kMaxNamesPerAnswer);
    }
    slots.push_back(slot);
    ++i;
    if (i >= count || quiz.lines[i].empty() || slots.size() == kMaxAnswers) break;
  }
  return slots;
}

void readquiz(Quiz &quiz) {
  for (const std::string &name : fields(quiz.lines[0], kMaxClasses)) {
    quiz.classes.push_back({name, name.substr(0, kClassNameLength)});
  }
  for (const auto &[at, text] : quiz.lines.kept) {
    if (text.empty() || text[0] != '?') continue;
    if (quiz.questions.size() == kMaxQuestions) break;
    Question question{static_cast<long>(at + 1), text.substr(1), {}};
    question.slots = loadslots(quiz, at);
    quiz.questions.push_back(std::move(question));
  }
}

// ---------------------------------------------------------------------------------------------
// Findings.

enum Kind { kFehler, kWarnung, kHinweis };

struct Finding {
  long line;  // 0: the file as a whole
  Kind kind;
  std::string text;  // UTF-8
};

struct Findings {
  std::vector<Finding> list;  // at most the kMostListed on the first lines, once sorted
  size_t unlisted[3] = {};    // found beyond those, by kind

  void add(long line, Kind kind, const std::string &text) {
    list.push_back({line, kind, text});
    if (list.size() >= 2 * kMostListed) keepfirst();
  }
  void warn(long line, const std::string &text) { add(line, kWarnung, text); }

  // In line order, and only the first kMostListed listed.
  void keepfirst() {
    std::stable_sort(list.begin(), list.end(),
                     [](const Finding &a, const Finding &b) { return a.line < b.line; });
    for (size_t i = kMostListed; i < list.size(); ++i) ++unlisted[list[i].kind];
    if (list.size() > kMostListed) list.resize(kMostListed);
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
    return "anders in Gro\xC3\x9F- und Kleinschreibung";
  }
  if (begins(folded(name, true, false), folded(kept, true, false))) return "anders in Leerzeichen";
  if (begins(folded(name, true, true), folded(kept, true, true))) {
    return "anders in Leerzeichen und Gro\xC3\x9F- und Kleinschreibung";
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
      findings.warn(1,
                    (klasse.kept.empty() ? std::string("ein leerer Klassenname") +
                                               (quiz.lines[0].empty() ? " (Zeile 1 ist leer)" : "")
                                         : "der Klassenname " + name) +
                        " ist ein Anfang von 'Anzahl Fragen': die Klasse wird wie der "
                        "Fragenz\xC3\xA4hler gezeigt und bekommt bei jeder Antwort einen Punkt");
    }
    for (size_t other = 0; other < quiz.classes.size(); ++other) {
      if (other == c || !isprefix(klasse.kept, quiz.classes[other].kept)) continue;
      if (klasse.kept == quiz.classes[other].kept) {
        if (other > c) {
          findings.warn(1, "die Klasse " + quoted(klasse.kept) +
                               " steht zweimal auf Zeile 1 (nach dem K\xC3\xBCrzen auf " +
                               std::to_string(kClassNameLength) + " Zeichen)");
        }
      } else {
        findings.warn(1, "der Klassenname " + name + " ist der Anfang von " +
                             quoted(quiz.classes[other].full) +
                             ": ein Name, der so beginnt, geht an die der beiden, die in der "
                             "Ergebnisliste gerade vorne steht");
      }
    }
    const int length = static_cast<int>(klasse.full.size());
    if (length > kClassNameLength) {
      findings.warn(1, "der Klassenname " + name + " hat " + std::to_string(length) +
                           " Zeichen und wird auf " + std::to_string(kClassNameLength) +
                           " gek\xC3\xBCrzt: " + quoted(klasse.kept));
    } else if (length > kResultNameWidth) {
      findings.warn(1, "der Klassenname " + name + " hat " + std::to_string(length) +
                           " Zeichen: mehr als " + std::to_string(kResultNameWidth) +
                           " laufen in die n\xC3\xA4"
                           "chste Spalte der Ergebnisse");
    }
  }
}

// What is wrong with the form of a name on line 1 or under an answer, whichever it is.
void checknameform(long line, const std::string &name, const char *what, Findings &findings) {
  if (name.empty()) return;
  if (name.front() == ' ' || name.back() == ' ') {
    findings.warn(line, std::string(what) + " " + quoted(name) + " hat ein Leerzeichen " +
                            (name.front() == ' ' ? "am Anfang" : "am Ende"));
  }
  if (name.front() == ';') {
    findings.warn(line, std::string(what) + " " + quoted(name) +
                            " beginnt mit ';': zwei ';' hintereinander oder ein ';' am "
                            "Zeilenanfang");
  }
}

// A title on line 1 pushes the class line down among the comments before the first question;
// the names that find no class then all match the classes of that line.
void checkclassesbelow(const Quiz &quiz, const std::vector<std::string> &unknown,
                       Findings &findings) {
  if (unknown.empty()) return;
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
    findings.warn(1, "die Namen unter den Antworten passen nicht zu Zeile 1, aber zu Zeile " +
                         std::to_string(i + 1) +
                         ": die Klassen geh\xC3\xB6ren in die erste Zeile der Datei, ein Titel "
                         "darunter");
    return;
  }
}

void checkcredits(const Quiz &quiz, Findings &findings) {
  for (const ClassName &klasse : quiz.classes) {
    checknameform(1, klasse.full, "der Klassenname", findings);
  }
  std::vector<std::string> unknown;
  for (const Question &question : quiz.questions) {
    for (const Answer &answer : question.slots) {
      if (answer.line == 0) continue;
      const bool answerAsClassLine = answer.names[0][0] == '!';
      if (answerAsClassLine) {
        findings.warn(answer.classLine,
                      "die Klassenzeile beginnt mit '!': fehlt die Klassenzeile der Antwort "
                      "davor?");
      }
      for (const std::string &name : answer.names) {
        if (answerAsClassLine && &name == &answer.names[0]) continue;
        checknameform(answer.classLine, name, "der Name", findings);
        if (name.empty()) continue;  // an empty class line credits nothing, as meant
        std::vector<size_t> takers = candidates(quiz, name);
        if (takers.empty()) {
          std::string text = "der Name " + quoted(name) +
                             " passt zu keiner Klasse auf Zeile 1 und bringt keinen Punkt";
          int shown = 0;
          for (const ClassName &klasse : quiz.classes) {
            std::string how = nearness(name, klasse.kept);
            if (how.empty() || shown == 3) continue;
            text += (shown++ ? ", " : "; nahe: ") + quoted(klasse.full) + " (" + how + ")";
          }
          findings.warn(answer.classLine, text);
          unknown.push_back(name);
        } else if (takers.size() > 1) {
          std::string text =
              "den Namen " + quoted(name) + " k\xC3\xB6nnen mehrere Klassen bekommen:";
          for (size_t t = 0; t < takers.size(); ++t) {
            text += (t ? ", " : " ") + quoted(quiz.classes[takers[t]].full);
          }
          findings.warn(answer.classLine,
                        text + "; es bekommt die, die in der Ergebnisliste gerade vorne steht");
        }
      }
    }
  }
  checkclassesbelow(quiz, unknown, findings);
}

// The dialogue shows the answers up to the first empty one: the rest can neither be seen nor
// chosen.
void checkemptyanswers(const Quiz &quiz, Findings &findings) {
  for (const Question &question : quiz.questions) {
    for (size_t k = 0; k < question.slots.size(); ++k) {
      const Answer &answer = question.slots[k];
      if (answer.line == 0 || !answer.text.empty()) continue;
      findings.warn(answer.line, k == 0 || k + 1 == question.slots.size()
                                     ? "die Antwort ist leer"
                                     : "die Antwort ist leer: die Antworten nach ihr werden "
                                       "nicht gezeigt und k\xC3\xB6nnen nicht gew\xC3\xA4hlt "
                                       "werden");
    }
  }
}

void checkuncredited(const Quiz &quiz, Findings &findings) {
  if (quiz.questions.empty()) return;  // said once for the whole file
  std::vector<bool> credited(quiz.classes.size(), false);
  for (size_t c = 0; c < quiz.classes.size(); ++c) {
    // Such a class takes the point of the counter row on every answer.
    credited[c] = !quiz.questions.empty() && isprefix(quiz.classes[c].kept, kCounterRow);
  }
  for (const Question &question : quiz.questions) {
    for (const Answer &answer : question.slots) {
      for (const std::string &name : answer.names) {
        for (size_t c : candidates(quiz, name)) credited[c] = true;
      }
    }
  }
  for (size_t c = 0; c < quiz.classes.size(); ++c) {
    if (credited[c]) continue;
    findings.warn(
        1, "keine Antwort bringt der Klasse " + quoted(quiz.classes[c].full) + " einen Punkt");
  }
}

void checkstrayanswers(const Quiz &quiz, Findings &findings) {
  auto warn = [&](size_t i) {
    findings.warn(static_cast<long>(i + 1),
                  "die Antwort steht au\xC3\x9F"
                  "erhalb einer Frage und wird \xC3\xBC"
                  "berlesen: meist eine Leerzeile zu viel davor");
  };
  for (const auto &[i, text] : quiz.lines.kept) {
    if (i > 0 && !text.empty() && text[0] == '!' && !quiz.inQuestion.count(i)) warn(i);
  }
  for (size_t i : quiz.lines.strays) warn(i);
  findings.unlisted[kWarnung] += quiz.lines.moreStrays;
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

void checklayout(const Quiz &quiz, Findings &findings) {
  const int classes = static_cast<int>(quiz.classes.size());
  const int firstResultsRow = 24 - classes / 3;
  for (const Question &question : quiz.questions) {
    int row = promptrow(question);
    if (row < firstResultsRow) continue;
    findings.warn(question.line,
                  "die Frage reicht mit ihren Antworten und der Eingabe bis in "
                  "Zeile " +
                      std::to_string(row) + " des Bildschirms, die Ergebnisse beginnen bei " +
                      number(classes, "Klasse", "Klassen") + " in Zeile " +
                      std::to_string(firstResultsRow) +
                      ": sie werden \xC3\xBC"
                      "berschrieben");
  }
}

void checkrepeats(const Quiz &quiz, Findings &findings) {
  if (quiz.questions.empty()) {
    findings.warn(1, "die Datei hat keine Frage: keine Zeile beginnt mit '?'");
  }
  for (size_t q = 0; q < quiz.questions.size(); ++q) {
    for (size_t before = 0; before < q; ++before) {
      if (quiz.questions[before].text != quiz.questions[q].text) continue;
      findings.warn(quiz.questions[q].line, "dieselbe Frage steht schon in Zeile " +
                                                std::to_string(quiz.questions[before].line));
      break;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The bytes of the file: its encoding.

// Hands the file's bytes up to its first Ctrl-Z to `take(bytes, length)`, a chunk at a time,
// so that a file of any size is looked at in the same little memory.
template <typename Take>
void eachchunk(const char *name, Take take) {
  int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  static unsigned char chunk[kTextChunk];
  for (;;) {
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    const void *ctrlZ = std::memchr(chunk, 0x1A, static_cast<size_t>(got));
    size_t length = ctrlZ ? static_cast<const unsigned char *>(ctrlZ) - chunk : got;
    take(chunk, length);
    if (ctrlZ) break;
  }
  close(fd);
}

// A file that is not UTF-8 is read as CP437; its German letters are then the single bytes of
// Latin-1 (which Windows-1252 shares) or those of CP437. More of the first: saved as Latin-1.
void checklatin1(const char *name, Findings &findings) {
  enum Letter : unsigned char { kOther, kLatin1, kCp437 };
  static const Letter *const kLetters = [] {
    static Letter table[256] = {};
    for (unsigned char byte : {0xC4, 0xD6, 0xDC, 0xE4, 0xF6, 0xFC, 0xDF}) table[byte] = kLatin1;
    for (unsigned char byte : {0x8E, 0x99, 0x9A, 0x84, 0x94, 0x81, 0xE1}) table[byte] = kCp437;
    return table;
  }();
  size_t counts[3] = {};
  long line = 1;
  long first = 0;  // the line of the first Latin-1 letter
  eachchunk(name, [&](const unsigned char *bytes, size_t length) {
    for (size_t i = 0; i < length; ++i) {
      const Letter letter = kLetters[bytes[i]];
      if (first == 0) {
        if (letter == kLatin1) first = line;
        line += bytes[i] == '\n';
      }
      ++counts[letter];
    }
  });
  if (counts[kLatin1] == 0 || counts[kLatin1] <= counts[kCp437]) return;
  findings.warn(first,
                "die Datei ist nicht in UTF-8, ihre Umlaute sehen nach Latin-1 oder "
                "Windows-1252 aus und werden falsch gezeigt: die Datei als UTF-8 speichern");
}

// Every character of a UTF-8 file that CP437 lacks, once a line, with the stand-in shown.
void checkcp437(const char *name, Findings &findings) {
  utf8::Decoder decoder;
  long line = 1;
  bool atStart = true;  // a byte-order mark may stand here
  std::u32string seen;  // the characters already reported on this line
  eachchunk(name, [&](const unsigned char *bytes, size_t length) {
    for (size_t i = 0; i < length; ++i) {
      if (bytes[i] == '\n') {
        ++line;
        seen.clear();
      }
      const char32_t c = decoder.add(bytes[i]);
      if (c == utf8::kMore) continue;
      const bool mark = c == 0xFEFF && atStart;
      atStart = false;
      if (c < 0x80 || c == utf8::kInvalid || mark || console::unicodeToCp437(c) >= 0) continue;
      if (seen.find(c) != std::u32string::npos) continue;
      seen += c;
      std::string glyph;
      console::appendUtf8(glyph, c);
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      findings.warn(
          line, "das Zeichen '" + glyph + "' (" + code + ") gibt es in CP437 nicht: es wird als " +
                    quoted(std::string(1, static_cast<char>(cp437ofcharacter(c)))) + " gezeigt");
    }
  });
}

// ---------------------------------------------------------------------------------------------
// The notes: what each class can reach.

void notereach(const Quiz &quiz, Findings &findings) {
  for (size_t c = 0; c < quiz.classes.size(); ++c) {
    const bool takesCounter = isprefix(quiz.classes[c].kept, kCounterRow);
    int questions = 0;
    long most = 0;
    for (const Question &question : quiz.questions) {
      long best = 0;
      for (const Answer &answer : question.slots) {
        if (answer.line == 0) continue;
        long points = takesCounter ? 1 : 0;
        for (const std::string &name : answer.names) {
          if (isprefix(quiz.classes[c].kept, name)) ++points;
        }
        best = std::max(best, points);
      }
      if (best > 0) ++questions;
      most += best;
    }
    findings.add(1, kHinweis,
                 "die Klasse " + quoted(quiz.classes[c].full) + " kann in " +
                     std::to_string(questions) + " von " +
                     number(static_cast<long>(quiz.questions.size()), "Frage", "Fragen") +
                     " Punkte bekommen, h\xC3\xB6"
                     "chstens " +
                     number(most, "Punkt", "Punkte"));
  }
}

// ---------------------------------------------------------------------------------------------
// The faults that the program refuses.

// Takes one fault into the findings.
void addfault(void *context, long line, const char *reason) {
  static_cast<Findings *>(context)->add(line, kFehler, console::cp437ToUtf8(reason));
}

std::string openfailure(const char *name) {
  struct stat status;
  if (stat(name, &status) != 0) return "die Datei fehlt";
  if (!S_ISREG(status.st_mode)) return "keine regul\xC3\xA4re Datei";
  return "die Datei ist nicht lesbar";
}

void writeline(FILE *out, const char *name, const std::string &utf8) {
  static const console::GlyphWriter writer;
  // Findings that never arrive must not pass for a clean file.
  if (std::fprintf(out, "%s:%s\n", writer.encode(console::safename(name)).c_str(),
                   writer.encode(utf8).c_str()) < 0) {
    console::outputFailed(stderr, errno);
  }
}

}  // namespace

int checkquiz(const char *name, FILE *out) {
  Quiz quiz;
  Findings findings;
  bool utf8 = false;
  Tfilecheck startup;
  startup.report = addfault;
  startup.context = &findings;
  if (!readlines(name, quiz.lines, &utf8, startup)) {
    findings = Findings();  // a file that could not be read through is judged by that alone
    findings.add(0, kFehler, openfailure(name));
  } else {
    readquiz(quiz);
    checkclassnames(quiz, findings);
    checkcredits(quiz, findings);
    checkuncredited(quiz, findings);
    checkemptyanswers(quiz, findings);
    checkstrayanswers(quiz, findings);
    checklayout(quiz, findings);
    checkrepeats(quiz, findings);
    if (utf8) {
      checkcp437(name, findings);
    } else {
      checklatin1(name, findings);
    }
  }
  findings.keepfirst();
  // One name written twice on a line is one finding.
  std::vector<Finding> once;
  std::set<std::pair<long, std::string>> seen;
  for (const Finding &finding : findings.list) {
    if (seen.insert({finding.line, finding.text}).second) once.push_back(finding);
  }
  findings.list.swap(once);
  notereach(quiz, findings);
  static const char *const kKinds[] = {"Fehler", "Warnung", "Hinweis"};
  for (const Finding &finding : findings.list) {
    std::string where = finding.line > 0 ? std::to_string(finding.line) + ":" : "";
    writeline(out, name, where + " " + kKinds[finding.kind] + ": " + finding.text);
  }
  if (findings.countunlisted() > 0) {
    writeline(out, name,
              " " +
                  number(static_cast<long>(findings.countunlisted()), "weiterer Befund",
                         "weitere Befunde") +
                  " nach dem " + std::to_string(kMostListed) + ". nicht einzeln gezeigt");
  }
  const long faults = static_cast<long>(findings.count(kFehler));
  const long warnings = static_cast<long>(findings.count(kWarnung));
  writeline(out, name,
            " " + number(faults, "Fehler", "Fehler") + ", " +
                number(warnings, "Warnung", "Warnungen") + ", " +
                number(static_cast<long>(quiz.questions.size()), "Frage", "Fragen") + ", " +
                number(static_cast<long>(quiz.classes.size()), "Klasse", "Klassen"));
  return faults > 0 ? 1 : warnings > 0 ? 2 : 0;
}
