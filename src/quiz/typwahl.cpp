// SPDX-License-Identifier: MIT
// The flow of one run: open and check the question file, load the classes
// and the question count, play rounds until the end flag, then the closing message. Failures
// end the program through endprogram, with the message on a cleared screen.
#include "src/quiz/typwahl.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/signals.h"
#include "src/questionfile/linerules.h"
#include "src/questionfile/questionfile.h"
#include "src/quiz/questions.h"
#include "src/quiz/scoring.h"
#include "src/quiz/screens.h"
#include "text/output.h"
#include "text/reasons.h"
#include "text/safetext.h"
#include "text/utf8.h"

namespace {

// The screen's columns, which a message with a name in it is fitted to.
constexpr size_t kScreenColumns = console::Screen::kColumns;

}  // namespace

void endprogram(const char *message, int status, const char *whole) {
  console::clear();
  console::put(message);
  console::report(whole != nullptr ? whole : message);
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

std::string screenname(const char *name, size_t width) {
  const std::string safe = console::shortenMiddle(console::safeName(name), width);
  std::string shown;
  utf8::Decoder decoder;
  for (unsigned char byte : safe) {
    char32_t character = decoder.add(byte);
    if (character == utf8::kMore) continue;
    // The safe form is valid UTF-8 throughout.
    shown += static_cast<char>(character == utf8::kInvalid ? '?' : cp437ofcharacter(character));
  }
  return shown;
}

void endnamed(const char *before, const char *name, const char *after, int status) {
  const size_t fixed = std::strlen(before) + std::strlen(after);
  const size_t room = fixed < kScreenColumns ? kScreenColumns - fixed : 1;
  const std::string shown = before + screenname(name, room) + after;
  const std::string whole = before + screenname(name, std::string::npos) + after;
  endprogram(shown.c_str(), status, whole.c_str());
}

namespace {

// For standard error: the folder that was searched and the reason, which the screen's message
// leaves out, in the locale's encoding. The file is looked at again, for an open that found a
// folder or a pipe did not fail and left no reason behind.
void explainopenfailure(const char *name, int error) {
  struct stat status;
  const char *reason = nullptr;
  bool folderitself = false;
  if (stat(name, &status) != 0) {
    reason = console::reasonOf(errno);
  } else if (S_ISDIR(status.st_mode)) {
    folderitself = true;
  } else if (!S_ISREG(status.st_mode)) {
    reason = kNotAPlainFile;
  } else {
    reason = console::reasonOf(error != 0 ? error : EIO);
  }
  // The folder without its last slash (the root keeps it), made absolute, and the file in it;
  // a name that ends in a slash names no file in a folder, and is said whole.
  const char *slash = std::strrchr(name, '/');
  std::string folder = slash == nullptr ? "" : std::string(name, slash == name ? 1 : slash - name);
  std::string file = slash == nullptr ? name : slash + 1;
  if (folder.empty() || folder[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) != nullptr) {
      folder = folder.empty() ? std::string(cwd) : std::string(cwd) + "/" + folder;
    } else if (folder.empty()) {
      folder = ".";
    }
  }
  const std::string whole = folder + (folder.back() == '/' ? "" : "/") + file;
  file = console::safeName(file);
  folder = console::safeName(folder);
  std::string line;
  if (folderitself) {
    line = "typwahl: " + console::safeName(whole) + " " + std::string(kIsAFolder);
  } else if (file.empty()) {
    line = "typwahl: " + folder + " nicht lesbar: " + reason;
  } else {
    line = "typwahl: " + file + " im Ordner " + folder + " nicht lesbar: " + reason;
  }
  console::explain(console::GlyphWriter().encode(line).c_str());
}

}  // namespace

Tquestionfile *openfile(const char *name, const char *mode) {
  errno = 0;
  const bool reading = mode != nullptr && mode[0] == 'r' && std::strchr(mode, '+') == nullptr;
  if (!reading) errno = EINVAL;
  Tquestionfile *dat = reading ? openquestionfile(name) : nullptr;
  if (dat == nullptr && errno == ENOMEM) outofmemory();
  if (dat == nullptr) {
    explainopenfailure(name, errno);
    endnamed(kReadFailureBefore, name, kReadFailureAfter, 1);
  }
  return dat;
}

void closefile(Tquestionfile *dat) {
  closequestionfile(dat);
}

int checkfile(Tquestionfile *dat, char message[kMessageSize]) {
  const Tstartup &scan = startup(dat);
  if (!scan.refused) return TRUE;
  char reason[kReasonSize];
  faultreason(scan.fault, reason);
  std::snprintf(message, kMessageSize, "Fehler in %s, Zeile %ld: %s",
                screenname(dateiname, kScreenColumns / 2).c_str(), scan.faultline, reason);
  return FALSE;
}

namespace {

// Ends the run after a line or block that could not be read as it was checked.
[[noreturn]] void endreading(Tfilestate failure) {
  if (failure == kFileChanged) {
    endnamed("", dateiname, " wurde w\x84hrend des Spiels ver\x84ndert !:!", 1);
  }
  endnamed(kReadFailureBefore, dateiname, kReadFailureAfter, 1);
}

}  // namespace

void typwahl(const char *name) {
  dateiname = name;
  console::clear();
  randomize();
  whilereading = console::checkSignals;
  Tquestionfile *datei = openfile(dateiname, "rt");
  char message[kMessageSize];
  if (checkfile(datei, message) == FALSE) {
    closefile(datei);
    endprogram(message, 1);
  }
  readclasses(datei, liste);
  if (readingfailure(datei) != kFileUnchanged) endreading(readingfailure(datei));
  setQNR(datei);
  do {
    const int16_t answered = NROQ;
    askquestion(datei);
    if (readingfailure(datei) != kFileUnchanged) endreading(readingfailure(datei));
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
