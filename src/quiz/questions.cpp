// SPDX-License-Identifier: MIT
// The question file's content for the quiz: the class list, the question count and one random
// unasked question a round, which reads only its question's block. A block that cannot be read
// as it was checked ends the rounds; the run tells why.
#include "src/quiz/questions.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "src/questionfile/fieldrule.h"
#include "src/questionfile/questionfile.h"
#include "src/quiz/scoring.h"
#include "src/quiz/strings.h"

time_t (*readclock)() = [] { return std::time(nullptr); };

namespace {

char line[kLineBuffer];

// Moves `length` bytes in pieces of 16, 8 or 4 bytes, the last piece ending where the bytes
// end and overlapping the one before: a name of a few bytes is a few moves and no call. A copy
// of a bounded length the compiler would leave to a string move, which starts slowly.
void movebytes(char *target, const char *source, size_t length) {
  auto piece = [&](size_t at, auto bytes) {
    std::memcpy(&bytes, source + at, sizeof bytes);
    std::memcpy(target + at, &bytes, sizeof bytes);
  };
  struct Tsixteen {
    uint64_t low, high;
  };
  if (length >= 16) {
    for (size_t at = 0; at + 16 < length; at += 16) piece(at, Tsixteen{});
    piece(length - 16, Tsixteen{});
  } else if (length >= 8) {
    piece(0, uint64_t{});
    piece(length - 8, uint64_t{});
  } else if (length >= 4) {
    piece(0, uint32_t{});
    piece(length - 4, uint32_t{});
  } else if (length > 0) {
    target[0] = source[0];
    target[length / 2] = source[length / 2];
    target[length - 1] = source[length - 1];
  }
}

void copyfield(char *target, int size, const char *source, int length) {
  length = std::min(length, size - 1);
  movebytes(target, source, static_cast<size_t>(length));
  target[length] = '\0';
}

// A name of the class line in `line` into `target`, cut to kMaxNameLength bytes. The common
// short name is moved as 32 bytes whatever its length, where the line's buffer has them: the
// bytes behind its terminator are of no meaning.
void copyname(char *target, const char *source, int length) {
  static_assert(sizeof(SHORTSTRING) >= 32, "a name's room takes 32 bytes");
  if (length < 32 && source + 32 <= line + sizeof line) {
    std::memcpy(target, source, 32);
    target[length] = '\0';
  } else {
    copyfield(target, sizeof(SHORTSTRING), source, length);
  }
}

}  // namespace

STRING fgetline(FILE *dat) {
  readtextline(dat, line);
  return line;
}

void readclasses(Tquestionfile *dat, Tklasse *list) {
  if (readclassline(dat, line) != kFileUnchanged) return;
  int r = 0;
  splitfields(line, kMaxClasses, [&](const char *field, int length) {
    // The sort keeps 19 characters of a name; the field holds no more.
    copyfield(list[r].klasse, sizeof list[r].klasse, field, length);
    list[r].bewert = 0;
    ++r;
    ++CNR;
  });
  list[r].klasse[0] = '\0';
  sortclasses(list);
}

void setQNR(Tquestionfile *dat) {
  const int questions = questioncount(dat);
  for (int q = 0; q < questions; ++q) fragen[q] = 0;
  QNR = static_cast<int16_t>(questions);
}

// ---------------------------------------------------------------------------------------------
// Selection.

namespace {

uint32_t randomstate = 0;

int draw() {
  randomstate = randomstate * 22695477u + 1u;
  return static_cast<int>((randomstate >> 16) & 0x7FFF);
}

// The names of the class line in `line`, of `length` characters, found in one pass.
void loadnames(long long length, Tmodclass *names) {
  Tfield fields[kMaxNamesPerAnswer];
  const size_t bytes = static_cast<size_t>(std::clamp<long long>(length, 0, kMaxLineLength));
  const int count = findfields(line, bytes, kMaxNamesPerAnswer, fields);
  for (int n = 0; n < count; ++n) {
    copyname(names[n].name, line + fields[n].start, fields[n].length);
  }
  names[count].name[0] = '\0';
}

// A slot with no answer: an empty text and no name, whatever an earlier round left there.
void emptyslot(Tanswer &slot) {
  slot.answ[0] = '\0';
  slot.modclass[0].name[0] = '\0';
}

// Reads the answers below a question line and their class lines, up to the empty line, the
// end of the file or the seventh answer.
void loadanswers(FILE *round, Tquestion &help) {
  int k = 0;
  bool more = readtextline(round, line) >= 0;
  while (more) {
    if (line[0] == '!') {
      copyfield(help.answer[k].answ, sizeof help.answer[k].answ, line + 1, strlength(line + 1));
      // An answer on the last line has an empty class line: it credits nothing.
      loadnames(readtextline(round, line), help.answer[k].modclass);
    } else {
      // A slot passed over reads as an empty text, which ends the answers shown, and credits
      // nothing.
      emptyslot(help.answer[k]);
    }
    more = readtextline(round, line) >= 0;
    ++k;
    if (!more || line[0] == '\0' || k == kMaxAnswers) break;
  }
  emptyslot(help.answer[k]);
}

}  // namespace

int random(int n) {
  return static_cast<int32_t>(draw()) * n / 32768;
}

void randomize() {
  randomstate = static_cast<uint32_t>(readclock()) & 0xFFFFu;
}

Tquestion selectrandomq(Tquestionfile *dat) {
  // Not cleared as a whole: the loading terminates every text and list it fills, and marks a
  // slot passed over as empty; a record without a question is empty as well.
  Tquestion help;
  help.quest[0] = '\0';
  emptyslot(help.answer[0]);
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
  FILE *round = openquestion(dat, nr);
  if (round != nullptr) {
    readtextline(round, line);
    strcopyp(line, help.quest, 1, '\n');
    loadanswers(round, help);
  }
  if (round == nullptr || closequestion(dat) != kFileUnchanged) ENDE = 1;
  return help;
}
