// SPDX-License-Identifier: MIT
// The faults that the program refuses, as the line rules find them, pointed at the line to fix.
#include "src/authors/faults.h"

#include <string>

#include "src/questionfile/linerules.h"
#include "text/cp437.h"

namespace authors {
namespace {

// Where the reader notices a fault later than its cause, the finding goes to the line to fix,
// with the line where it was noticed as a note. `lineat` gives the text of a line near it.
template <typename Lineat>
void pointfault(Finding &f, Lineat lineat) {
  char orEnd[kReasonSize], answer[kReasonSize], none[kReasonSize];
  faultreason(kAnswerOrEndExpected, orEnd);
  faultreason(kAnswerExpected, answer);
  faultreason(kQuestionWithoutAnswers, none);
  const std::string answerOrEnd = console::cp437ToUtf8(orEnd);
  const std::string answerExpected = console::cp437ToUtf8(answer);
  const std::string withoutAnswers = console::cp437ToUtf8(none);
  if (f.line < 2) return;
  const std::string text = lineat(f.line);
  if (f.text == answerOrEnd && !text.empty() && blank(text)) {
    f.text =
        "die Zeile enth\xC3\xA4lt nur Leerzeichen: eine Leerzeile, die die Antworten "
        "beendet, muss ganz leer sein";
  } else if (f.text == answerOrEnd && f.line > 2 && lineat(f.line - 1).empty() &&
             !lineat(f.line - 2).empty() && lineat(f.line - 2)[0] == '!') {
    f.noticed = f.line;
    f.line -= 2;
    f.text = "der Antwort fehlt ihre Klassenzeile: die Leerzeile darunter (Zeile " +
             std::to_string(f.line + 1) +
             ") gilt als ihre leere Klassenzeile und beendet die Antworten nicht";
  } else if ((f.text == answerExpected && text.empty()) || f.text == withoutAnswers) {
    // A question line with nothing under it: most often a comment that begins with '?'.
    const long question = f.text == withoutAnswers ? f.line : f.line - 1;
    if (f.line != question) f.noticed = f.line;
    f.line = question;
    f.text =
        "die Zeile beginnt mit '?' und z\xC3\xA4hlt deshalb als Frage, hat aber keine "
        "Antwort: eine Zeile, die mit '?' beginnt, ist nie ein Kommentar";
  }
}

}  // namespace

void addfault(void *context, long line, const char *reason) {
  const Faultcontext &faults = *static_cast<const Faultcontext *>(context);
  const Recentlines &recent = *faults.recent;
  Finding f{line, 0, kFehler, "", console::cp437ToUtf8(reason), 0, {}, 0};
  pointfault(f, [&](long at) -> std::string {
    const long back = recent.number - at;
    return back == 0   ? recent.current
           : back == 1 ? recent.previous
           : back == 2 ? recent.before
                       : "";
  });
  Finding *added = faults.findings->add(f.line, kFehler, f.text);
  if (added != nullptr) added->noticed = f.noticed;
}

}  // namespace authors
