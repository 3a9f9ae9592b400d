// SPDX-License-Identifier: MIT
// The faults that the program refuses, as the line rules find them, pointed at the line to fix,
// each with an id of its own.
#include "src/authors/faults.h"

#include <iterator>
#include <string>

#include "src/questionfile/linerules.h"
#include "text/cp437.h"

namespace authors {
namespace {

// Each reason of the line rules, its id, in the order of Tfault.
const char *const kFaultIds[] = {
    "zeile-zu-lang",           // kLineTooLong
    "zu-viele-klassen",        // kTooManyClasses
    "zu-viele-fragen",         // kTooManyQuestions
    "zu-viele-antworten",      // kTooManyAnswers
    "antwort-zu-lang",         // kAnswerTooLong
    "zu-viele-namen",          // kTooManyNames
    "name-zu-lang",            // kNameTooLong
    "antwort-erwartet",        // kAnswerExpected
    "antwort-oder-leerzeile",  // kAnswerOrEndExpected
    "frage-ohne-antwort",      // kQuestionWithoutAnswers
};
static_assert(std::size(kFaultIds) == kQuestionWithoutAnswers + 1, "an id for each Tfault");

// Blanks and tabs alone: a line that looks empty in an editor.
bool looksempty(const std::string &text) {
  return text.find_first_not_of(" \t") == std::string::npos;
}

void withoutanswers(FaultContext &faults, long question, long noticed) {
  faults.findings->fault(question, "frage-ohne-antwort",
                         "die Frage hat keine Antwort (eine Zeile mit '?' am Anfang ist immer "
                         "eine Frage, nie ein Kommentar)",
                         noticed != question ? noticed : 0);
}

// The text of line `at`, among the three recent lines; empty for another line.
const std::string &recentline(const RecentLines &recent, long at) {
  static const std::string none;
  const long back = recent.number - at;
  return back == 0   ? recent.current
         : back == 1 ? recent.previous
         : back == 2 ? recent.before
                     : none;
}

}  // namespace

// Where the reader notices a fault later than its cause, the finding goes to the line to fix,
// with the line where it was noticed as a note.
void addfault(void *context, long line, Tfault fault) {
  FaultContext &faults = *static_cast<FaultContext *>(context);
  const RecentLines &recent = faults.recent;
  Findings &findings = *faults.findings;
  const std::string text = line >= 2 ? recentline(recent, line) : std::string("x");
  const bool answerWanted = fault == kAnswerExpected || fault == kAnswerOrEndExpected;
  const size_t mark = text.find_first_not_of(" \t");
  if (fault == kQuestionWithoutAnswers) {
    withoutanswers(faults, line, line);
  } else if (fault == kAnswerExpected && looksempty(text)) {
    // The question line above: the next line with text says what is wrong.
    faults.waitingQuestion = line - 1;
    faults.waitingEmpty = line;
  } else if (fault == kAnswerOrEndExpected && looksempty(text)) {
    findings.fault(line, "leerzeile-nicht-leer",
                   std::string("die Zeile enth\xC3\xA4lt nur ") +
                       (text.find('\t') != std::string::npos ? "Leerzeichen oder Tabulatoren"
                                                             : "Leerzeichen") +
                       ": eine Leerzeile, die die Antworten beendet, muss ganz leer sein");
  } else if (answerWanted && mark > 0 && (text[mark] == '!' || text[mark] == '?')) {
    const bool tab = text[0] == '\t';
    findings.fault(line, tab ? "tabulator-am-zeilenanfang" : "leerzeichen-am-zeilenanfang",
                   std::string(tab ? "Tabulator" : "Leerzeichen") +
                       " am Zeilenanfang: die Zeile beginnt deshalb nicht mit '" + text[mark] +
                       "'" + (text[mark] == '!' ? " und ist keine Antwort" : ""));
  } else if (fault == kAnswerOrEndExpected && line > 2 && recentline(recent, line - 1).empty() &&
             recentline(recent, line - 2)[0] == '!') {
    findings.fault(line - 2, "leerzeile-als-klassenzeile",
                   "der Antwort fehlt ihre Klassenzeile: die Leerzeile darunter (Zeile " +
                       std::to_string(line - 1) +
                       ") gilt als ihre leere Klassenzeile und beendet die Antworten nicht",
                   line);
  } else {
    char reason[kReasonSize];
    faultreason(fault, reason);
    findings.fault(line, kFaultIds[fault], console::cp437ToUtf8(reason));
  }
}

bool settlefaults(FaultContext &faults, const char *text) {
  if (faults.waitingQuestion == 0) return false;
  const bool parted = text != nullptr && text[0] == '!';
  if (parted) {
    faults.findings->fault(faults.waitingEmpty, "leerzeile-vor-antwort",
                           "die Leerzeile trennt die Frage in Zeile " +
                               std::to_string(faults.waitingQuestion) +
                               " von ihren Antworten: sie muss weg");
  } else {
    withoutanswers(faults, faults.waitingQuestion, faults.waitingEmpty);
  }
  faults.waitingQuestion = faults.waitingEmpty = 0;
  return parted;
}

}  // namespace authors
