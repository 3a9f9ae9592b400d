// SPDX-License-Identifier: MIT
// The failures of a run made into words: the screen's message with the name fitted to its row,
// the same whole for standard error, the folder and the reason of an open that failed, and the
// end of the process.
#include "src/quiz/failure.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/signals.h"
#include "src/questionfile/linerules.h"
#include "text/cp437.h"
#include "text/output.h"
#include "text/reasons.h"
#include "text/safetext.h"
#include "text/utf8.h"

void (*exitprogram)(int status) = std::exit;

namespace {

// The screen's columns, which a message with a name in it is fitted to.
constexpr size_t kScreenColumns = console::Screen::kColumns;

// The question file's name `name` for a message: in the safe form (no control of it reaches
// the terminal), in CP437 as the file's text is shown, at most `width` characters, cut in its
// middle where it is longer.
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

// `before` NAME `after`, the name cut to keep the whole message on its row, or uncut.
std::string named(const char *before, const char *name, const char *after, bool whole) {
  const size_t fixed = std::strlen(before) + std::strlen(after);
  const size_t room = fixed < kScreenColumns ? kScreenColumns - fixed : 1;
  return before + screenname(name, whole ? std::string::npos : room) + after;
}

// For standard error: the folder that was searched and the reason, which the screen's message
// leaves out, in the locale's encoding, as the reader's opening found them.
std::string explainopenfailure(const char *name, const Treadresult &failure) {
  const bool folderitself = failure.what == kFolder;
  const char *reason = failure.what == kNotPlain
                           ? kNotAPlainFile
                           : console::reasonOf(failure.error != 0 ? failure.error : EIO);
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
  return console::GlyphWriter().encode(line);
}

constexpr char kOutOfMemory[] = "typwahl: zu wenig Speicher\n";

}  // namespace

std::string failuremessage(const char *name, const Treadresult &failure, bool whole) {
  switch (failure.what) {
    case kRefused: {
      // The name is cut to half a row here, on the screen and beyond it alike.
      char reason[kReasonSize];
      faultreason(failure.fault, reason);
      return "Fehler in " + screenname(name, kScreenColumns / 2) + ", Zeile " +
             std::to_string(failure.line) + ": " + reason;
    }
    case kChanged:
      return named("", name, " wurde w\x84hrend des Spiels ver\x84ndert !:!", whole);
    default:
      return named("Fehler beim einlesen von ", name, " !:!", whole);
  }
}

void outofmemory() {
  console::giveBackTerminal();
  if (write(STDERR_FILENO, kOutOfMemory, sizeof kOutOfMemory - 1) < 0) {
    // Standard error is gone; the status still tells.
  }
  // No exit handler runs: they write what the run still holds, and may ask for memory.
  _exit(1);
}

void endrun(const char *name, const Treadresult &failure, bool opening) {
  if (opening && failure.what != kChanged) {
    console::explain(explainopenfailure(name, failure).c_str());
  }
  console::clear();
  console::put(failuremessage(name, failure).c_str());
  console::report(failuremessage(name, failure, true).c_str());
  console::finish();
  exitprogram(1);
  std::abort();  // exitprogram does not return
}
