// SPDX-License-Identifier: MIT
// The question file as the quiz opens it: what cannot be opened, the class list from line 1,
// the question count, several files at once, and the file closed at the end of every run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "src/questionfile/questionfile.h"
#include "src/quiz/questions.h"
#include "src/quiz/typwahl.h"
#include "tests/harness.h"
#include "tests/questionfile/textlines.h"

namespace {

TEST(OpenQuestionFile, TellsWhatCannotBeRead) {
  harness::ScratchFolder folder;
  folder.write("plain.dat", "K\n");
  ASSERT_EQ(0, mkfifo("pipe.dat", 0600));
  struct Case {
    const char *name;
    Treadfailure what;
    int error;
  } cases[] = {
      {"missing.dat", kMissing, ENOENT}, {".", kFolder, 0},  // a folder opens, but cannot be read
      {"pipe.dat", kNotPlain, 0},        {"plain.dat/x", kUnreadable, ENOTDIR},
      {"plain.dat", kNoFailure, 0},
  };
  for (const Case &c : cases) {
    Tquestionfile *file = openquestionfile(c.name);
    ASSERT_NE(nullptr, file) << c.name;
    EXPECT_EQ(c.what, readresult(file).what) << c.name;
    EXPECT_EQ(c.error, readresult(file).error) << c.name;
    EXPECT_EQ(c.what != kNoFailure, openfailed(file)) << c.name;
    closequestionfile(file);
  }
}

std::vector<std::string> loadedClasses(const std::string &bytes) {
  textlines::QuestionFile file(bytes);
  resetrun();
  readclasses(file.get(), liste);
  std::vector<std::string> names;
  for (int i = 0; i < CNR; ++i) names.push_back(liste[i].klasse);
  EXPECT_STREQ("Anzahl Fragen", liste[CNR].klasse);
  EXPECT_EQ('\0', liste[CNR + 1].klasse[0]);
  return names;
}

TEST(Readclasses, LoadsTheClassLineSorted) {
  struct Case {
    std::string line;
    std::vector<std::string> classes;
  } cases[] = {
      {"West;Nord;Ost\n?F\n", {"Nord", "Ost", "West"}},
      {"West;\n", {"West"}},
      {"West;;Nord\n", {";Nord", "West"}},
      {";West\n", {";West"}},
      {";\n", {";"}},
      {"West; Nord\n", {" Nord", "West"}},
      {"\n?F\n", {""}},
      {"Abcdefghijklmnopqrstuvwxy;B\n", {"Abcdefghijklmnopqrs", "B"}},
      {"S\xc3\xbc"
       "d;Nord\n",
       {"Nord",
        "S\x81"
        "d"}},
  };
  for (const Case &c : cases) EXPECT_EQ(c.classes, loadedClasses(c.line)) << c.line;
}

TEST(Readclasses, TheSameQuizInCp437AndUtf8LoadsAlike) {
  const std::vector<std::string> expected = {"Macher", "Z\x94gerer", "\x8esthet"};
  EXPECT_EQ(expected, loadedClasses("Z\x94gerer;\x8esthet;Macher\n?Frage\n!A\nMacher\n"));
  EXPECT_EQ(expected, loadedClasses("Zögerer;Ästhet;Macher\n?Frage\n!A\nMacher\n"));
}

int countQuestions(const std::string &bytes) {
  textlines::QuestionFile file(bytes);
  resetrun();
  std::fill(std::begin(fragen), std::end(fragen), 1);
  setQNR(file.get());
  for (int n = 0; n < QNR; ++n) EXPECT_EQ(0, fragen[n]);
  return QNR;
}

TEST(SetQNR, CountsEveryLineThatBeginsWithAQuestionMark) {
  EXPECT_EQ(0, countQuestions("A;B\n"));
  EXPECT_EQ(0, countQuestions(""));
  EXPECT_EQ(3, countQuestions("A\n?1\n!a\nA\n\n?2\n!a\n?A\n\n"));  // a class line '?A' too
  EXPECT_EQ(2, countQuestions("?A;B\n?1\n!a\nA\n"));               // and the class line at the top
  EXPECT_EQ(1, countQuestions("A\n?1"));                           // a last line without line end
  EXPECT_EQ(1, countQuestions("\xef\xbb\xbf?K\n!a\nK\n"));  // line 1 behind a byte-order mark
  EXPECT_EQ(1, countQuestions("\r\n?x\x1a\n?y\n"));         // Ctrl-Z ends the file
}

TEST(QuestionFile, ManyOpenAtOnceEachReadsItsOwn) {
  // A handle's state is its own: no table of open files to run out of.
  harness::ScratchFolder folder;
  std::vector<Tquestionfile *> files;
  for (int f = 0; f < 12; ++f) {
    const std::string name = "quiz" + std::to_string(f) + ".dat";
    folder.write(name, "K\n?Frage " + std::to_string(f) + "\n!Ja\nK\n");
    files.push_back(openquestionfile(name.c_str()));
    ASSERT_NE(nullptr, files.back()) << f;
  }
  for (int f = 0; f < 12; ++f) {
    resetrun();
    setQNR(files[f]);
    ASSERT_EQ(1, QNR) << f;
    const Tquestion q = selectrandomq(files[f]);
    EXPECT_EQ(0, ENDE) << f;
    EXPECT_STREQ(("Frage " + std::to_string(f)).c_str(), q.quest) << f;
    EXPECT_EQ(kNoFailure, readresult(files[f]).what) << f;
  }
  for (Tquestionfile *file : files) closequestionfile(file);
}

bool questionFileOpen() {
  for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    auto target = std::filesystem::read_symlink(entry.path(), error);
    if (!error && target.filename() == "typwahl.dat") return true;
  }
  return false;
}

TEST(Run, ClosesTheQuestionFileWhetherItPlaysOrIsRefused) {
  for (const std::string &bytes : {std::string("K\n?F\n"), std::string("K\n?F\n!a\nK\n")}) {
    harness::ScratchFolder folder;
    folder.write("typwahl.dat", bytes);
    harness::ScriptFrontend frontend(harness::keys("1"));
    harness::runQuiz(frontend, 0);
    EXPECT_FALSE(questionFileOpen()) << bytes;
  }
}

}  // namespace

// The question file is only ever read: a mode that would write it is refused as an open
// failure, not taken for "rt".
TEST(OpenFile, ReadsInTextModeAndRefusesAModeThatWouldWrite) {
  Tquestionfile *dat = openfile(TYPWAHL_SAMPLE, "rt");
  ASSERT_NE(nullptr, dat);
  closefile(dat);
  for (const char *mode : {"w", "r+", "a"}) {
    EXPECT_EXIT(openfile(TYPWAHL_SAMPLE, mode), testing::ExitedWithCode(1), "") << mode;
  }
}
