#include "questions.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "scoring.h"
#include "strings.h"
#include "typwahl.h"

time_t (*readclock)() = [] { return std::time(nullptr); };

namespace {

// Room for the longest line, its terminator and two zero bytes behind it: the field splitting
// may look one byte past a terminator, and on an empty line two.
constexpr int kLineBuffer = sizeof(LONGSTRING) + 2;
char line[kLineBuffer];

// Reads one line without its line feed into `text` (kLineBuffer bytes), followed by at least
// two zero bytes; returns the length that the line has in the file. Of a longer line the first
// kMaxLineLength characters are kept.
int readline(FILE *dat, char *text) {
  // fgets stops after a line feed, at the end of the file, or with kMaxLineLength + 1
  // characters. The line feeds put in before it mark, behind what it wrote, where a last line
  // without a line end stopped, zero bytes in that line included.
  std::memset(text, '\n', kMaxLineLength + 2);
  if (fgets_unlocked(text, kMaxLineLength + 2, dat) == nullptr) {
    std::memset(text, 0, 3);
    return 0;
  }
  const char *end = static_cast<const char *>(std::memchr(text, '\n', kMaxLineLength + 2));
  int length;
  if (end == nullptr) {
    // Too long: the rest of the line is skipped.
    length = kMaxLineLength + 1;
    int c;
    while ((c = getc_unlocked(dat)) != EOF && c != '\n') ++length;
  } else if (std::feof(dat)) {
    length = static_cast<int>(end - text) - 1;  // fgets's terminator, then a marking line feed
  } else {
    length = static_cast<int>(end - text);
  }
  std::memset(text + std::min(length, kMaxLineLength), 0, 3);
  return length;
}

void copyfield(char *target, int size, const char *source, int length) {
  length = std::min(length, size - 1);
  std::memcpy(target, source, length);
  target[length] = '\0';
}

// Hands each field of a ';'-separated line to `take(field, length)`, at most `most` of them;
// returns how many it handed over.
template <typename Take>
int splitfields(const char *text, int most, Take take) {
  int count = 0;
  int start = 0;
  int next;
  do {
    take(text + start, nextfield(text, start, &next));
    ++count;
    start = next;
  } while (next >= 0 && count < most);
  return count;
}

}  // namespace

STRING fgetline(FILE *dat) {
  readline(dat, line);
  return line;
}

int nextfield(const char *text, int start, int *next) {
  int end = start;
  if (text[end] != '\0') {
    ++end;
    end = static_cast<int>(strchrnul(text + end, ';') - text);
  }
  *next = text[end] == ';' && text[end + 1] != '\0' ? end + 1 : -1;
  return end - start;
}

// ---------------------------------------------------------------------------------------------
// The start-up check.

namespace {

// One question's answers as the selection would read them, followed line by line.
struct AnswerReading {
  enum Expect { kFirstAnswer, kClassLine, kAnswerOrEnd } expect;
  int questionLine;
  int answers;
};

// A line belongs to at most 15 readings (7 answers of two lines, the line that ends them),
// and only a question line starts one.
constexpr int kMaxReadings = 16;

struct FileCheck {
  AnswerReading readings[kMaxReadings];
  int active = 0;
  int questions = 0;
  int faultLine = 0;
  const char *fault = nullptr;

  bool failed() const { return fault != nullptr; }

  void fail(int lineNumber, const char *reason) {
    if (failed()) return;
    faultLine = lineNumber;
    fault = reason;
  }
};

int countfields(const char *text, int *longest) {
  *longest = 0;
  return splitfields(text, INT_MAX,
                     [&](const char *, int length) { *longest = std::max(*longest, length); });
}

void checkanswer(FileCheck &check, AnswerReading &reading, int length, int number) {
  if (reading.answers == kMaxAnswers) return check.fail(number, "mehr als 7 Antworten");
  if (length - 1 > kMaxAnswerLength) {
    return check.fail(number, "Antwort l\x84nger als 254 Zeichen");
  }
  ++reading.answers;
  reading.expect = AnswerReading::kClassLine;
}

void checkclassline(FileCheck &check, const char *text, int number) {
  int longest;
  if (countfields(text, &longest) > kMaxNamesPerAnswer) {
    return check.fail(number, "mehr als 29 Klassen unter einer Antwort");
  }
  if (longest > kMaxNameLength) return check.fail(number, "Klassenname l\x84nger als 79 Zeichen");
}

// Feeds one line to a reading; false once the reading has ended.
bool advance(FileCheck &check, AnswerReading &reading, const char *text, int length, int number,
             bool lastLine) {
  switch (reading.expect) {
    case AnswerReading::kFirstAnswer:
      if (text[0] != '!') {
        check.fail(number, "Antwort erwartet (eine Zeile, die mit ! beginnt)");
        return false;
      }
      checkanswer(check, reading, length, number);
      return true;
    case AnswerReading::kClassLine:
      checkclassline(check, text, number);
      reading.expect = AnswerReading::kAnswerOrEnd;
      return true;
    case AnswerReading::kAnswerOrEnd:
      if (text[0] == '\0' || lastLine) return false;
      if (text[0] != '!') {
        check.fail(number, "Antwort oder Leerzeile erwartet");
        return false;
      }
      checkanswer(check, reading, length, number);
      return true;
  }
  return false;
}

void checkline(FileCheck &check, const char *text, int length, int number, bool lastLine) {
  if (length > kMaxLineLength) return check.fail(number, "Zeile l\x84nger als 510 Zeichen");
  int longest;
  if (number == 1 && countfields(text, &longest) > kMaxClasses) {
    return check.fail(number, "mehr als 48 Klassen");
  }
  int kept = 0;
  for (int r = 0; r < check.active; ++r) {
    if (advance(check, check.readings[r], text, length, number, lastLine)) {
      check.readings[kept++] = check.readings[r];
    }
  }
  check.active = kept;
  if (text[0] != '?') return;
  if (++check.questions > kMaxQuestions) return check.fail(number, "mehr als 500 Fragen");
  check.readings[check.active++] = {AnswerReading::kFirstAnswer, number, 0};
}

}  // namespace

int checkfile(FILE *dat, char message[kMessageSize]) {
  std::rewind(dat);
  FileCheck check;
  static char text[kLineBuffer];
  int number = 0;
  while (!check.failed()) {
    int length = readline(dat, text);
    bool lastLine = std::feof(dat) != 0;
    // An empty read at the end is no line of its own, except in an empty file's class line.
    if (lastLine && length == 0 && number > 0) break;
    checkline(check, text, length, ++number, lastLine);
    if (lastLine) break;
  }
  for (int r = 0; r < check.active && !check.failed(); ++r) {
    if (check.readings[r].expect == AnswerReading::kFirstAnswer) {
      check.fail(check.readings[r].questionLine, "Frage ohne Antworten");
    }
  }
  std::rewind(dat);
  if (!check.failed()) return TRUE;
  std::snprintf(message, kMessageSize, "Fehler in %s, Zeile %d: %s", dateiname, check.faultLine,
                check.fault);
  return FALSE;
}

// ---------------------------------------------------------------------------------------------
// Loading.

void readclasses(FILE *dat, Tklasse *list) {
  std::rewind(dat);
  int r = 0;
  splitfields(fgetline(dat), kMaxClasses, [&](const char *field, int length) {
    // The sort keeps 19 characters of a name; the field holds no more.
    copyfield(list[r].klasse, sizeof list[r].klasse, field, length);
    list[r].bewert = 0;
    ++r;
    ++CNR;
  });
  list[r].klasse[0] = '\0';
  sortclasses(list);
}

void setQNR(FILE *dat) {
  std::rewind(dat);
  do {
    const char *text = fgetline(dat);
    if (text[0] == '?' && QNR < kMaxQuestions) {
      fragen[QNR] = 0;
      ++QNR;
    }
  } while (!std::feof(dat));
}

// ---------------------------------------------------------------------------------------------
// Selection.

namespace {

uint32_t randomstate = 0;

int draw() {
  randomstate = randomstate * 22695477u + 1u;
  return static_cast<int>((randomstate >> 16) & 0x7FFF);
}

// Reads from the top to the question line of question `nr`; false if the file ends first.
bool findquestion(FILE *dat, int nr) {
  std::rewind(dat);
  int count = -1;
  do {
    if (fgetline(dat)[0] == '?') ++count;
    if (count == nr) return true;
  } while (!std::feof(dat));
  return false;
}

void loadnames(const char *text, Tmodclass *names) {
  int n = 0;
  splitfields(text, kMaxNamesPerAnswer, [&](const char *field, int length) {
    copyfield(names[n].name, sizeof names[n].name, field, length);
    ++n;
  });
  names[n].name[0] = '\0';
}

void loadanswers(FILE *dat, Tquestion &help) {
  int k = 0;
  const char *text = fgetline(dat);
  for (;;) {
    if (text[0] == '!') {
      copyfield(help.answer[k].answ, sizeof help.answer[k].answ, text + 1, strlength(text + 1));
      loadnames(fgetline(dat), help.answer[k].modclass);
    }
    text = fgetline(dat);
    ++k;
    if (text[0] == '\0' || std::feof(dat) || k == kMaxAnswers) break;
  }
  help.answer[k].answ[0] = '\0';
}

}  // namespace

int random(int n) {
  return static_cast<int32_t>(draw()) * n / 32768;
}

void randomize() {
  randomstate = static_cast<uint32_t>(readclock()) & 0xFFFFu;
}

Tquestion selectrandomq(FILE *dat) {
  // Cleared, so that a slot without an answer line reads as an empty text, not as garbage.
  Tquestion help = {};
  std::rewind(dat);
  if (QNR == 0) {
    ENDE = 1;
    return help;
  }
  int nr;
  int tries = 0;
  do {
    nr = random(QNR);
    ++tries;
  } while (fragen[nr] == 1 && tries < 6);
  if (tries == 6) {
    nr = 0;
    while (nr < QNR && fragen[nr] == 1) ++nr;
    if (nr == QNR) {
      ENDE = 1;
      return help;
    }
  }
  fragen[nr] = 1;
  if (!findquestion(dat, nr)) return help;
  strcopyp(line, help.quest, 1, '\n');
  loadanswers(dat, help);
  return help;
}
