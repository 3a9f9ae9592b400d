// SPDX-License-Identifier: MIT
// The faults that the program refuses, as the line rules find them, pointed at the line to fix.
#include "src/authors/faults.h"

#include <string>

#include "src/questionfile/linerules.h"
#include "text/cp437.h"

namespace authors {
namespace {

// A fault where it was noticed, and where the fix is when that is another line.
struct Placed {
  long line;
  std::string text;  // UTF-8
  long noticed = 0;
};

// Where the reader notices a fault later than its cause, the finding goes to the line to fix,
// with the line where it was noticed as a note. `lineat` gives the text of a line near it.
template <typename Lineat>
Placed placefault(long line, Tfault fault, Lineat lineat) {
  char reason[kReasonSize];
  faultreason(fault, reason);
  Placed placed{line, console::cp437ToUtf8(reason)};
  if (line < 2) return placed;
  const std::string text = lineat(line);
  if (fault == kAnswerOrEndExpected && !text.empty() && blank(text)) {
    placed.text =
        "die Zeile enth\xC3\xA4lt nur Leerzeichen: eine Leerzeile, die die Antworten "
        "beendet, muss ganz leer sein";
  } else if (fault == kAnswerOrEndExpected && line > 2 && lineat(line - 1).empty() &&
             !lineat(line - 2).empty() && lineat(line - 2)[0] == '!') {
    placed = {line - 2,
              "der Antwort fehlt ihre Klassenzeile: die Leerzeile darunter (Zeile " +
                  std::to_string(line - 1) +
                  ") gilt als ihre leere Klassenzeile und beendet die Antworten nicht",
              line};
  } else if ((fault == kAnswerExpected && text.empty()) || fault == kQuestionWithoutAnswers) {
    // A question line with nothing under it: most often a comment that begins with '?'.
    const long question = fault == kQuestionWithoutAnswers ? line : line - 1;
    placed = {question,
              "die Zeile beginnt mit '?' und z\xC3\xA4hlt deshalb als Frage, hat aber keine "
              "Antwort: eine Zeile, die mit '?' beginnt, ist nie ein Kommentar",
              question != line ? line : 0};
  }
  return placed;
}

}  // namespace

void addfault(void *context, long line, Tfault fault) {
  const FaultContext &faults = *static_cast<const FaultContext *>(context);
  const RecentLines &recent = *faults.recent;
  const Placed placed = placefault(line, fault, [&](long at) -> std::string {
    const long back = recent.number - at;
    return back == 0   ? recent.current
           : back == 1 ? recent.previous
           : back == 2 ? recent.before
                       : "";
  });
  faults.findings->fault(placed.line, placed.text, placed.noticed);
}

}  // namespace authors
