// SPDX-License-Identifier: MIT
// Reading a question file for the authors' check, a few blocks of lines kept at a time.
#include "src/authors/quiz.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <deque>

#include "src/authors/names.h"
#include "src/questionfile/fieldrule.h"

namespace authors {

namespace {

// A comment line that silences rule ids: "# typwahl-check: aus ID[,ID...]".
constexpr char kSilencer[] = "# typwahl-check: aus ";

// A comment meant to silence rules, in another form than kSilencer's, which silences nothing and
// is told: other letter case, no blank or no colon, another comment mark ('#' or '/' leads it).
bool nearsilencer(const char *text) {
  std::string lower;
  for (const char *p = text; *p != '\0'; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c != ' ' && c != '-' && c != '_') lower += static_cast<char>(std::tolower(c));
  }
  return lower.find("typwahlcheck") != std::string::npos;
}

// The answers of the question on line index `at`, read as the loader reads them: the slot
// advances once per line read after a class line, and an empty line or the end stops.
void loadslots(Quiz &quiz, size_t at, std::vector<Answer> &slots) {
  const size_t count = quiz.lines.count;
  slots.reserve(kMaxAnswers);
  quiz.inQuestion.insert(at);
  size_t i = at + 1;
  for (;;) {
    Answer &slot = slots.emplace_back();
    if (i < count) quiz.inQuestion.insert(i);
    const std::string &text = quiz.lines[i];
    if (!text.empty() && text[0] == '!') {
      slot.line = static_cast<long>(i + 1);
      slot.text = std::string_view(text).substr(1);
      ++i;
      if (i < count) quiz.inQuestion.insert(i);
      slot.classLine = static_cast<long>(i + 1);
      slot.classText = quiz.lines[i];
      slot.atEnd = i >= count;
    }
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
}

// The classes of line 1.
void readclassnames(Quiz &quiz, const std::string &line) {
  splitfields(line.c_str(), kMaxClasses, [&](const char *field, int length) {
    const std::string name(field, static_cast<size_t>(length));
    const int column = static_cast<int>(field - line.c_str()) + 1;
    const std::string kept = name.substr(0, kClassNameLength);
    quiz.classes.push_back({name, kept, column, isprefix(kept, kCounterRow)});
  });
}

// The question on line index `at`, with the classes each of its names can credit: looked up
// once for each name, as the checks ask for them again and again. A class line holds at most
// 48 classes, one bit each.
void loadquestion(Quiz &quiz, size_t at, QuizListener &listener) {
  if (quiz.questions.size() == kMaxQuestions) {
    // The program refuses the file for this question; its lines are still a question's, not
    // answers outside every question.
    std::vector<Answer> refused;
    loadslots(quiz, at, refused);
    return;
  }
  Question question{static_cast<long>(at + 1), quiz.lines[at].substr(1), {}};
  // Read already as a line of the block above: there, where a class line belongs.
  question.startsInClassLine = quiz.inQuestion.count(at) > 0;
  loadslots(quiz, at, question.slots);
  for (Answer &answer : question.slots) {
    uint64_t takers[kMaxNamesPerAnswer];
    const int count = eachname(answer, [&, n = 0](std::string_view name, int) mutable {
      takers[n++] = takersof(quiz, name);
    });
    answer.takers.assign(takers, takers + count);
  }
  listener.question(quiz, question);
  // What stays is what the checks of the whole file need: lines, and the classes credited.
  for (Answer &answer : question.slots) {
    answer.text = answer.classText = {};
  }
  quiz.questions.push_back(std::move(question));
}

// An answer line at index `i` outside every question; `recent` the lines above it, and
// whether the empty line above parts a question from its answers (`parting`).
void noteunmarked(Quiz &quiz, size_t i, const RecentLines &recent, bool parting) {
  std::vector<UnmarkedRun> &runs = quiz.unmarked;
  if (!runs.empty() && runs.back().last + 2 == i) {
    runs.back().last = i;  // the next answer of the run, below the class line of the one before
    return;
  }
  const std::string &above = recent.previous;
  UnmarkedRun run{UnmarkedRun::kEmpty, !above.empty() && above[0] == '\t', i, i};
  if (above.empty()) {
    run.above = parting ? UnmarkedRun::kParting : UnmarkedRun::kEmpty;
  } else if (above[0] == '!' || above[0] == '#' ||
             !(i == 2 || recent.before.empty() || recent.before[0] == '#')) {
    // Answers under a comment, or after a fault in a block: told as they are. A question
    // stands under an empty line, a comment or line 1.
    return;
  } else {
    const size_t mark = above.find_first_not_of(" \t");
    run.above = UnmarkedRun::kText;
    if (above.compare(0, 2, "\xA8?") == 0) run.above = UnmarkedRun::kMarked;
    if (mark != std::string::npos && mark > 0 && above[mark] == '?') {
      run.above = UnmarkedRun::kIndented;
    }
  }
  if (runs.size() < kMostListed) runs.push_back(run);
}

}  // namespace

uint64_t takersof(const Quiz &quiz, std::string_view name) {
  const std::string text(name);
  uint64_t mask = 0;
  for (size_t c = 0; c < quiz.classes.size(); ++c) {
    if (isprefix(quiz.classes[c].kept, text)) mask |= uint64_t{1} << c;
  }
  return mask;
}

// Empty lines where no block is open change nothing but the count, and are passed over in runs.
bool readlines(Tblocklines &reader, Quiz &quiz, QuizListener &listener, Tfilecheck &check,
               FaultContext &faults) {
  RecentLines &recent = faults.recent;
  Lines &lines = quiz.lines;
  // The questions whose blocks are still being read; each is loaded once its reach is read,
  // and the lines that only it needed are let go, so that the memory stays that of a few
  // blocks.
  std::deque<size_t> pending;
  auto loadready = [&](size_t last) {
    while (!pending.empty() && (last == SIZE_MAX || last > pending.front() + kBlockReach)) {
      const size_t at = pending.front();
      pending.pop_front();
      loadquestion(quiz, at, listener);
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
  // refuses, do not count as answers outside every question as well: an answer (or the end)
  // comes next, or a class line.
  enum { kNone, kAnswer, kClassLine } block = kNone;
  long long length;
  for (size_t i = 0;; ++i) {
    if (i > 0 && block == kNone && blocksclosed(check)) {
      const long skipped = reader.skipempty(LONG_MAX);
      if (skipped > 0) {
        recent.before = skipped > 1 ? "" : recent.previous;
        recent.previous.clear();
      }
      i += skipped;
    }
    if ((length = reader.next(text)) < 0) break;
    lines.count = i + 1;
    const long number = static_cast<long>(i + 1);
    recent.number = number;
    recent.current = text;
    const bool parting = text[0] != '\0' && settlefaults(faults, text);
    checktextline(check, text, length, number);
    const bool opens = text[0] == '?';
    const bool blockLine = block != kNone;
    if (text[0] == '!' && !blockLine && i > 0) noteunmarked(quiz, i, recent, parting);
    recent.before.swap(recent.previous);
    recent.previous = text;
    if (opens || block == kClassLine) {
      block = kAnswer;
    } else if (block == kAnswer) {
      block = text[0] == '!' ? kClassLine : kNone;
    }
    if (opens && questions < kMaxQuestions) {
      ++questions;
      reach = i + kBlockReach;
    }
    if (i == 0) readclassnames(quiz, text);
    if (opens) faults.findings->questionseen(number);
    if (std::strncmp(text, kSilencer, sizeof kSilencer - 1) == 0) {
      listener.silencer(number, text + sizeof kSilencer - 1, questions == 0);
    } else if ((text[0] == '#' || text[0] == '/') && nearsilencer(text)) {
      faults.findings->note(number, 0, "abschalten-form",
                            "der Kommentar sieht aus, als solle er Regeln abschalten, hat aber "
                            "nicht die Form '# typwahl-check: aus ID,ID' und schaltet nichts ab");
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
  settlefaults(faults, nullptr);
  loadready(SIZE_MAX);
  return !reader.failed();
}

}  // namespace authors
