// SPDX-License-Identifier: MIT
// The question file's content for the quiz: the class list, the question count and one random
// unasked question a round, which reads only its question's block. A block that cannot be read
// as it was checked ends the rounds; the run tells why.
#include "src/quiz/questions.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "console/console.h"
#include "src/questionfile/fieldrule.h"
#include "src/questionfile/questionfile.h"
#include "src/quiz/scoring.h"
#include "src/quiz/strings.h"

time_t (*readclock)() = [] { return std::time(nullptr); };

namespace {

char line[kLineBuffer];

void copyfield(char *target, int size, const char *source, int length) {
  length = std::min(length, size - 1);
  std::memcpy(target, source, static_cast<size_t>(length));
  target[length] = '\0';
}

uint32_t randomstate = 0;

int draw() {
  randomstate = randomstate * 22695477u + 1u;
  return static_cast<int>((randomstate >> 16) & 0x7FFF);
}

// The names of the class line in `line`.
void loadnames(Tmodclass *names) {
  int count = 0;
  splitfields(line, kMaxNamesPerAnswer, [&](const char *field, int length) {
    copyfield(names[count].name, sizeof names[count].name, field, length);
    ++count;
  });
  names[count].name[0] = '\0';
}

// A slot with no answer: an empty text and no name, whatever an earlier round left there.
void emptyslot(Tanswer &slot) {
  slot.answ[0] = '\0';
  slot.modclass[0].name[0] = '\0';
}

char filedline[kFiledLine];

// Reads question `nr`'s block: its question line, then the answers below it and their class
// lines, up to the empty line, the end of the file or the seventh answer; decoded into `help`,
// or, `filed`, its texts as the file has them into `filedtexts`. False where the block cannot
// be read as checked.
bool loadquestion(Tquestionfile *dat, int nr, bool filed, Tquestion &help) {
  if (!openquestion(dat, nr, filed)) return false;
  char *text = filed ? filedline : line;
  auto next = [&] {
    if (filed) {
      nextline(dat, filedline, kFiledLine - 3);
    } else {
      fgetline(dat);
    }
    return !atendoffile(dat);
  };
  next();
  strcopyp(text, filed ? filedtexts.quest : help.quest, 1, '\n');
  int k = 0;
  for (bool more = next(); more; ++k) {
    if (text[0] == '!' && filed) {
      strcopyp(text, filedtexts.answer[k], 1, '\n');
      next();
    } else if (text[0] == '!') {
      copyfield(help.answer[k].answ, sizeof help.answer[k].answ, text + 1, strlength(text + 1));
      // An answer on the last line has an empty class line: it credits nothing.
      next();
      loadnames(help.answer[k].modclass);
    } else if (!filed) {
      // A slot passed over reads as an empty text, which ends the answers shown, and credits
      // nothing.
      emptyslot(help.answer[k]);
    }
    more = next() && text[0] != '\0' && k + 1 < kMaxAnswers;
  }
  if (!filed) emptyslot(help.answer[k]);
  return closequestion(dat);
}

}  // namespace

STRING fgetline(Tquestionfile *dat) {
  nextline(dat, line);
  return line;
}

void readclasses(Tquestionfile *dat, Tklasse *list) {
  if (!readclassline(dat, line)) return;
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

Tfiledtexts filedtexts;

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
  if (!loadquestion(dat, nr, false, help)) ENDE = 1;
  filedtexts.quest[0] = '\0';
  for (char *answer : filedtexts.answer) answer[0] = '\0';
  if (ENDE == 0 && console::tellsItems() && readasutf8(dat) && !loadquestion(dat, nr, true, help)) {
    ENDE = 1;
  }
  return help;
}
