// SPDX-License-Identifier: MIT
// The run globals and the flow of one run: open and check the question file, load the classes
// and the question count, play rounds until the end flag, then the closing message. Failures
// end the program through endprogram, with the message on a cleared screen.
#include "src/typwahl.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/signals.h"
#include "src/check.h"
#include "src/questions.h"
#include "src/scoring.h"
#include "src/screens.h"
#include "src/textmode.h"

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

void outofmemory() {
  console::giveBackTerminal();
  static const char kMessage[] = "typwahl: zu wenig Speicher\n";
  if (write(STDERR_FILENO, kMessage, sizeof kMessage - 1) < 0) {
    // Standard error is gone; the status still tells.
  }
  _exit(1);
}

void readfailure(const char *name, char *message, size_t size) {
  std::snprintf(message, size, "Fehler beim einlesen von %s !:!", name);
}

namespace {

// For standard error: the folder that was searched and the system's reason, which the screen's
// message leaves out. The file is looked at again, for an open that found a folder or a pipe
// did not fail and left no reason behind.
void explainopenfailure(const char *name, int error) {
  struct stat status;
  const char *reason;
  if (stat(name, &status) != 0) {
    reason = std::strerror(errno);
  } else if (S_ISDIR(status.st_mode)) {
    reason = std::strerror(EISDIR);
  } else if (!S_ISREG(status.st_mode)) {
    reason = "keine normale Datei";
  } else {
    reason = std::strerror(error != 0 ? error : EIO);
  }
  const char *slash = std::strrchr(name, '/');
  std::string folder = slash == nullptr ? "." : std::string(name, slash - name + 1);
  std::string file = slash == nullptr ? name : slash + 1;
  if (folder[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) != nullptr) {
      folder = folder == "." ? std::string(cwd) : std::string(cwd) + "/" + folder;
    }
  }
  std::string line = "typwahl: " + file + " im Ordner " + folder + ": " + reason;
  console::explain(line.c_str());
}

}  // namespace

FILE *openfile(const char *name, const char *mode) {
  (void)mode;  // always read-only text mode
  errno = 0;
  FILE *dat = opentextmode(name);
  if (dat == nullptr && errno == ENOMEM) outofmemory();
  if (dat == nullptr) {
    explainopenfailure(name, errno);
    char message[kMessageSize];
    readfailure(name, message, sizeof message);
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
