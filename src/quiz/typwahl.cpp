// SPDX-License-Identifier: MIT
// The flow of one run: open and check the question file, load the classes and the question
// count, play rounds until the end flag, then the closing message. A failure ends the run
// through endrun (src/quiz/failure.h), which says what failed.
#include "src/quiz/typwahl.h"

#include <cerrno>
#include <cstdio>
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
  if (!reading) endrun({Tfailed::kNotOpened, name, EINVAL});
  Tquestionfile *dat = openquestionfile(name, console::checkSignals);
  if (dat == nullptr || readresult(dat).error == ENOMEM) outofmemory();
  if (openfailed(dat)) {
    const Treadresult opened = readresult(dat);
    closequestionfile(dat);
    // Written to while it was read: no failing disk, as a read error would suggest.
    endrun({opened.what == kChanged ? Tfailed::kChanged : Tfailed::kNotOpened, name, opened.error});
  }
  return dat;
}

void closefile(Tquestionfile *dat) {
  closequestionfile(dat);
}

namespace {

// The start-up check's first fault in `dat`, which refused it.
Trunfailure refusal(Tquestionfile *dat) {
  const Treadresult &result = readresult(dat);
  return {Tfailed::kRefused, dateiname, 0, result.line, result.fault};
}

// Ends the run after a line or block that could not be read as it was checked.
[[noreturn]] void endreading(Tquestionfile *dat) {
  const Treadfailure failure = readresult(dat).what;
  closefile(dat);
  endrun({failure == kChanged ? Tfailed::kChanged : Tfailed::kUnreadable, dateiname});
}

}  // namespace

int checkfile(Tquestionfile *dat, char message[kMessageSize]) {
  if (readresult(dat).what != kRefused) return TRUE;
  std::snprintf(message, kMessageSize, "%s", failuremessage(refusal(dat)).c_str());
  return FALSE;
}

void typwahl(const char *name) {
  dateiname = name;
  console::clear();
  randomize();
  Tquestionfile *datei = openfile(dateiname, "rt");
  if (readresult(datei).what == kRefused) {
    const Trunfailure refused = refusal(datei);
    closefile(datei);
    endrun(refused);
  }
  readclasses(datei, liste);
  if (readresult(datei).what != kNoFailure) endreading(datei);
  setQNR(datei);
  do {
    const int16_t answered = NROQ;
    askquestion(datei);
    if (readresult(datei).what != kNoFailure) endreading(datei);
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
