#include "typwahl.h"

#include <cstdlib>
#include <cstring>

#include "../console/console.h"
#include "check.h"
#include "questions.h"
#include "scoring.h"
#include "screens.h"
#include "textmode.h"

int16_t ENDE = 0;
int16_t QNR = 0;
int16_t CNR = 0;
int16_t NROQ = 0;
int fragen[kMaxQuestions];
Tresult liste;
const char *dateiname = kQuestionFile;

void (*exitprogram)(int status) = std::exit;

void resetrun() {
  ENDE = QNR = CNR = NROQ = 0;
  std::memset(fragen, 0, sizeof fragen);
  std::memset(liste, 0, sizeof liste);
}

void endprogram(const char *message, int status) {
  console::clear();
  console::put(message);
  console::report(message);
  console::finish();
  exitprogram(status);
  std::abort();  // exitprogram does not return
}

FILE *openfile(const char *name, const char *mode) {
  (void)mode;  // always read-only text mode
  FILE *dat = opentextmode(name);
  if (dat == nullptr) {
    char message[kMessageSize];
    std::snprintf(message, sizeof message, "Fehler beim einlesen von %s !:!", name);
    endprogram(message, 1);
  }
  return dat;
}

void closefile(FILE *dat) {
  std::fclose(dat);
}

void typwahl(const char *name) {
  dateiname = name;
  console::clear();
  randomize();
  FILE *datei = openfile(dateiname, "rt");
  char message[kMessageSize];
  if (checkfile(datei, message) == FALSE) {
    closefile(datei);
    endprogram(message, 1);
  }
  readclasses(datei, liste);
  setQNR(datei);
  do {
    askquestion(datei);
    sortresults(liste);
    showresults(liste);
  } while (ENDE == 0);
  console::moveTo(2, 2);
  console::put("Das Programm wurde beendet.\n");
  closefile(datei);
}
