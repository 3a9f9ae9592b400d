#include "questions.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "scoring.h"
#include "strings.h"
#include "textmode.h"
#include "typwahl.h"

time_t (*readclock)() = [] { return std::time(nullptr); };

namespace {

char line[kLineBuffer];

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
  readtextline(dat, line);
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
