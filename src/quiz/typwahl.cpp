// SPDX-License-Identifier: MIT
// The flow of one run: open and check the question file, load the classes and the question
// count, play rounds until the end flag, then the closing message. A failure ends the run
// through endrun (src/quiz/failure.h), which says what failed.
#include "src/quiz/typwahl.h"

#include <cerrno>
#include <cstring>

#include "console/console.h"
#include "src/questionfile/questionfile.h"
#include "src/quiz/failure.h"
#include "src/quiz/questions.h"
#include "src/quiz/scoring.h"
#include "src/quiz/screens.h"
#include "src/quiz/telling.h"

Tquestionfile *openfile(const char *name, const char *mode) {
  const bool reading = mode != nullptr && mode[0] == 'r' && std::strchr(mode, '+') == nullptr;
  if (!reading) endrun(name, {kUnreadable, EINVAL}, true);
  Tquestionfile *dat = openquestionfile(name, console::checkSignals);
  if (dat == nullptr || readresult(dat).error == ENOMEM) outofmemory();
  if (openfailed(dat)) {
    const Treadresult opened = readresult(dat);
    closequestionfile(dat);
    // Written to while it was read, the file is told as changed: no failing disk, as a read
    // error would suggest.
    endrun(name, opened, true);
  }
  return dat;
}

void closefile(Tquestionfile *dat) {
  closequestionfile(dat);
}

namespace {

// Ends the run where the file was refused, or a line or block could not be read as checked.
void endonfailure(Tquestionfile *dat) {
  if (readresult(dat).what == kNoFailure) return;
  const Treadresult failure = readresult(dat);
  closefile(dat);
  endrun(dateiname, failure);
}

}  // namespace

void typwahl(const char *name) {
  dateiname = name;
  console::clear();
  randomize();
  Tquestionfile *datei = openfile(dateiname, "rt");
  endonfailure(datei);
  readclasses(datei, liste);
  endonfailure(datei);
  setQNR(datei);
  do {
    const int16_t answered = NROQ;
    askquestion(datei);
    endonfailure(datei);
    sortresults(liste);
    showresults(liste);
    if (NROQ != answered) saystanding(liste);
  } while (ENDE == 0);
  console::moveTo(2, 2);
  console::put("Das Programm wurde beendet.\n");
  if (console::tellsItems()) console::say("Das Programm wurde beendet.");
  sayresults(liste);
  closefile(datei);
}
