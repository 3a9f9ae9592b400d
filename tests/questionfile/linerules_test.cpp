// SPDX-License-Identifier: MIT
// The start-up check as the authors' tools use it: every fault of a file, not only the first.
#include "src/questionfile/linerules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness.h"
#include "tests/questionfile/textlines.h"

namespace {

// Writes the bytes to a scratch file, reads them back as lines and runs the check over them; each
// reported fault becomes one string, "line: reason", in the order of the reports.
std::vector<std::string> faults(const std::string &bytes) {
  harness::ScratchFolder folder;
  folder.write("typwahl.dat", bytes);
  std::vector<std::string> found;
  Tfilecheck check;
  // The lambda captures nothing, so the vector reaches it through the untyped context pointer, and
  // the cast must match what context is set to.
  check.report = [](void *context, long line, Tfault fault) {
    char reason[kReasonSize];
    faultreason(fault, reason);
    static_cast<std::vector<std::string> *>(context)->push_back(std::to_string(line) + ": " +
                                                                reason);
  };
  check.context = &found;
  textlines::Reader reader(folder.path() + "/typwahl.dat", false);
  textlines::checkLines(textlines::readAll(reader), check);
  return found;
}

TEST(StartUpCheck, TellsEveryFaultInLineOrderEachBlockOnItsOwn) {
  // Each length is one past its limit: 511 characters for a line, 255 behind the '!', 80 for a
  // name.
  std::string bytes = "K\n?F\n" + std::string(511, 'x') + "\n\n?G\n!a\nK\nKommentar\n\n" + "?H\n!" +
                      std::string(255, 'b') + "\nK\n?I\n!c\n" + std::string(80, 'n') + "\n\n?J\n";
  EXPECT_EQ((std::vector<std::string>{
                "3: Zeile l\x84nger als 510 Zeichen",
                "3: Antwort erwartet (eine Zeile mit '!' am Anfang)",
                "8: Antwort oder Leerzeile erwartet",
                "11: Antwort l\x84nger als 254 Zeichen",
                "15: Name in der Klassenzeile l\x84nger als 79 Zeichen",
                "17: Frage ohne Antworten",
            }),
            faults(bytes));
}

TEST(StartUpCheck, NothingForAGoodFile) {
  // The block ends with the file, without an empty line, and that is no fault.
  EXPECT_EQ(std::vector<std::string>{}, faults("K\n?F\n!a\nK\n"));
}

}  // namespace
