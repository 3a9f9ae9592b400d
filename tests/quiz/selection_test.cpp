// SPDX-License-Identifier: MIT
// The quiz's random source, the selection of an unasked question and the loading of its block.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "src/questionfile/fieldrule.h"
#include "src/questionfile/questionfile.h"
#include "src/quiz/questions.h"
#include "src/quiz/typwahl.h"
#include "tests/harness.h"
#include "tests/questionfile/textlines.h"

namespace {

// Seeds the random source from a clock that reads `seconds`, the real clock back afterwards.
void seedwith(time_t seconds) {
  static time_t fixed;
  fixed = seconds;
  harness::Override<decltype(readclock)> clock(readclock, [] { return fixed; });
  randomize();
}

TEST(Random, FollowsTheGenerator) {
  // The values of the generator worked out by hand; random(32768) is the draw itself.
  struct Case {
    time_t seed;
    int n;
    std::vector<int> values;
  } cases[] = {
      {1, 32768, {346, 130, 10982, 1090}},
      {1, 10, {0, 0, 3, 0}},
      // The first state of seed 0 is 1, whose draw is 0; the draws of seed 1 follow.
      {0, 32768, {0, 346, 130, 10982}},
      {4711, 1000, {787, 5, 159, 213, 61, 784}},
      {4711, 20, {15, 0, 3, 4, 1, 15}},
      {0x12340001, 32768, {346, 130}},  // only the low 16 bits seed
      {4711, 0, {0, 0}},
  };
  for (const Case &c : cases) {
    seedwith(c.seed);
    std::vector<int> values;
    for (size_t i = 0; i < c.values.size(); ++i) values.push_back(random(c.n));
    EXPECT_EQ(c.values, values) << c.seed << " " << c.n;
  }
}

// Selection against a file of `bytes`, its questions counted, seeded with `seed`.
class Selection : public ::testing::Test {
 protected:
  void load(const std::string &bytes, time_t seed) {
    file_.reset();  // its folder goes before the next one is made
    file_ = std::make_unique<textlines::QuestionFile>(bytes);
    resetrun();
    setQNR(file_->get());
    seedwith(seed);
  }
  Tquestion select() { return selectrandomq(file_->get()); }

  std::unique_ptr<textlines::QuestionFile> file_;
};

TEST_F(Selection, SeedZeroWithTwoQuestionsTakesZeroThenScansToOne) {
  load("K\n?Q0\n!a\nK\n\n?Q1\n!b\nK\n", 0);
  EXPECT_STREQ("Q0", select().quest);
  EXPECT_EQ(0, ENDE);
  EXPECT_STREQ("Q1", select().quest);
  EXPECT_EQ(0, ENDE);
  select();
  EXPECT_EQ(1, ENDE);
}

TEST_F(Selection, FindsTheLastUnaskedQuestion) {
  std::string bytes = "K\n";
  for (int n = 0; n < 20; ++n) bytes += "?Q" + std::to_string(n) + "\n!a\nK\n\n";
  for (time_t seed : {0, 1, 7, 4711}) {
    load(bytes, seed);
    for (int n = 0; n < 20; ++n) fragen[n] = n == 17 ? 0 : 1;
    EXPECT_STREQ("Q17", select().quest) << seed;
    EXPECT_EQ(1, fragen[17]);
    select();
    EXPECT_EQ(1, ENDE) << seed;
  }
}

TEST_F(Selection, AfterSixDrawsTakesTheLowestUnaskedQuestionWhateverTheSixthHit) {
  // 20 questions, only 0 and 17 unasked. The draws of random(20) by seed, worked out by hand:
  // 15 hits 17 with its fifth draw (3 18 19 16 17); 25 hits 17 only with its sixth
  // (5 16 5 15 1 17); 5 hits neither in six (1 19 13 16 12 13).
  std::string bytes = "K\n";
  for (int n = 0; n < 20; ++n) bytes += "?Q" + std::to_string(n) + "\n!a\nK\n\n";
  struct Case {
    time_t seed;
    const char *question;
  } cases[] = {{15, "Q17"}, {25, "Q0"}, {5, "Q0"}};
  for (const Case &c : cases) {
    load(bytes, c.seed);
    for (int n = 0; n < 20; ++n) fragen[n] = n == 0 || n == 17 ? 0 : 1;
    EXPECT_STREQ(c.question, select().quest) << c.seed;
    EXPECT_EQ(0, ENDE) << c.seed;
  }
}

TEST_F(Selection, WithoutQuestionsEndsAtOnce) {
  load("K\nno questions here\n", 3);
  select();
  EXPECT_EQ(1, ENDE);
}

TEST_F(Selection, LoadsAnswersAndTheirClasses) {
  load("K\n?Wie?\n!Ja\nSued;Sued\n!\n\n!Nein\nA;;B;\n", 0);
  Tquestion q = select();
  EXPECT_STREQ("Wie?", q.quest);
  EXPECT_STREQ("Ja", q.answer[0].answ);
  EXPECT_STREQ("Sued", q.answer[0].modclass[0].name);
  EXPECT_STREQ("Sued", q.answer[0].modclass[1].name);
  EXPECT_STREQ("", q.answer[0].modclass[2].name);
  // The answer with an empty text ends the list for the dialogue, as an answer slot would.
  EXPECT_STREQ("", q.answer[1].answ);
  EXPECT_STREQ("", q.answer[1].modclass[0].name);
  EXPECT_STREQ("Nein", q.answer[2].answ);
  EXPECT_STREQ("A", q.answer[2].modclass[0].name);
  EXPECT_STREQ(";B", q.answer[2].modclass[1].name);
  EXPECT_STREQ("", q.answer[2].modclass[2].name);
  EXPECT_STREQ("", q.answer[3].answ);
}

TEST_F(Selection, LoadsAll29NamesUnderAnAnswer) {
  std::string names;
  for (int i = 1; i <= 29; ++i) names += (i > 1 ? ";N" : "N") + std::to_string(i);
  load("K\n?Q\n!a\n" + names + "\n", 0);
  Tquestion q = select();
  EXPECT_STREQ("N1", q.answer[0].modclass[0].name);
  EXPECT_STREQ("N29", q.answer[0].modclass[28].name);
  EXPECT_STREQ("", q.answer[0].modclass[29].name);
}

// A line in a block that is no answer passes its slot over, and that slot ends the answers,
// whatever an earlier round left in the same record.
TEST_F(Selection, ASlotPassedOverReadsAsEmpty) {
  load("K\n?Q0\n!a\nK\n!b\nK\n\n?Q1\n!c\nK\nstray\n!d\nK\n", 0);
  const char *expected[][3] = {{"a", "b", ""}, {"c", "", "d"}};
  for (const auto &answers : expected) {
    Tquestion q = select();
    for (int k = 0; k < 3; ++k) EXPECT_STREQ(answers[k], q.answer[k].answ) << q.quest << k;
  }
}

TEST_F(Selection, LoadsNamesAsTheRuleSplitsThem) {
  // Names about the lengths where copying changes its way, the limits of a name and of a line.
  std::string names29;
  for (int n = 0; n < 29; ++n) names29 += (n ? ";N" : "N") + std::to_string(n);
  std::string long30;
  for (int n = 0; n < 30; ++n) long30 += (n ? ";" : "") + std::string(15 + n, 'a' + n % 26);
  const std::string lines[] = {
      names29,
      names29 + ";N29",
      "Nord;",
      "Nord;;",
      "",
      ";",
      std::string(79, 'a') + ";" + std::string(80, 'b') + ";" + std::string(81, 'c'),
      std::string(31, 'a') + ";" + std::string(32, 'b') + ";" + std::string(33, 'c'),
      std::string(508, 'a') + ";b",
      std::string(480, 'a') + ";" + std::string(29, 'b'),
      std::string(470, 'a') + ";" + std::string(39, 'b'),
      std::string(600, 'a') + ";b",
      std::string(509, 'a') + ";" + std::string(10, 'b'),
      std::string("N\0rd;Ost", 8),
      long30,
  };
  for (const std::string &names : lines) {
    load("K\n?Q\n!a\n" + names + "\n!b\n" + names + "\n", 0);
    const std::string kept = names.substr(0, kMaxLineLength);
    std::vector<std::string> expected;
    splitfields(kept.c_str(), kMaxNamesPerAnswer, [&](const char *field, int length) {
      expected.emplace_back(field, std::min(length, kMaxNameLength));
    });
    const Tquestion q = select();
    for (int k = 0; k < 2; ++k) {
      std::vector<std::string> loaded;
      for (int n = 0; q.answer[k].modclass[n].name[0] != '\0'; ++n) {
        loaded.push_back(q.answer[k].modclass[n].name);
      }
      // An empty name ends the list; a line of one empty field loads none.
      if (expected.size() == 1 && expected[0].empty()) {
        EXPECT_TRUE(loaded.empty()) << names;
      } else {
        EXPECT_EQ(expected, loaded) << names;
      }
    }
  }
}

TEST_F(Selection, SevenAnswersUseSlotsZeroToSix) {
  std::string bytes = "K\n?Q\n";
  for (int a = 1; a <= 7; ++a) bytes += "!A" + std::to_string(a) + "\nK\n";
  load(bytes, 0);  // the block ends with the file
  Tquestion q = select();
  EXPECT_STREQ("A1", q.answer[0].answ);
  EXPECT_STREQ("A7", q.answer[6].answ);
  EXPECT_STREQ("", q.answer[7].answ);
}

TEST_F(Selection, QuestionNumbersCountClassLinesThatBeginWithAQuestionMark) {
  load("K\n?Q0\n!a\n?Q1\n!b\nK\n\n", 0);
  Tquestion q0 = select();
  EXPECT_STREQ("Q0", q0.quest);
  EXPECT_STREQ("?Q1", q0.answer[0].modclass[0].name);
  EXPECT_STREQ("b", q0.answer[1].answ);
  EXPECT_STREQ("Q1", select().quest);
}

TEST_F(Selection, ABlockAtTheFilesEndLoadsAlikeWithAndWithoutTheLastLineEnd) {
  struct Case {
    const char *what;
    std::string bytes;
    std::vector<std::string> answers;
    std::string lastNames;
  } cases[] = {
      {"answer and class line", "K\n?F\n!a\nK\n!b\nL;M", {"a", "b"}, "L"},
      {"the same with a line end", "K\n?F\n!a\nK\n!b\nL;M\n", {"a", "b"}, "L"},
      {"an answer on the last line credits nothing", "K\n?F\n!a\nK\n!b", {"a", "b"}, ""},
      {"the same with a line end", "K\n?F\n!a\nK\n!b\n", {"a", "b"}, ""},
      {"CR LF, then only a CR", "K\r\n?F\r\n!a\r\nK\r\n!b\r\nL\r", {"a", "b"}, "L"},
      {"behind Ctrl-Z nothing", "K\n?F\n!a\nK\n!b\x1a\n!c\nK\n", {"a", "b"}, ""},
  };
  for (const Case &c : cases) {
    load(c.bytes, 0);
    Tquestion q = select();
    EXPECT_STREQ("F", q.quest) << c.what;
    std::vector<std::string> answers;
    for (int k = 0; q.answer[k].answ[0] != '\0'; ++k) answers.push_back(q.answer[k].answ);
    EXPECT_EQ(c.answers, answers) << c.what;
    EXPECT_EQ(c.lastNames, q.answer[answers.size() - 1].modclass[0].name) << c.what;
    EXPECT_STREQ("", q.answer[answers.size()].modclass[0].name) << c.what;
  }
}

TEST_F(Selection, ReadsEachQuestionWhereTheStartUpFoundIt) {
  // Behind a byte-order mark line 1 is a question in UTF-8; CR LF and a long run of empty
  // lines move the later ones; each round reads only its own block.
  std::string bytes = "\xef\xbb\xbf?K\xc3\xa4\r\n!a\r\nK\r\n" + std::string(300000, '\n') +
                      "?Zwei\r\n!b\r\nK\r\n\r\r\n?Drei\n!c\nK";
  load(bytes, 0);
  std::vector<std::string> seen;
  for (int round = 0; round < 3; ++round) {
    Tquestion q = select();
    seen.push_back(std::string(q.quest) + "/" + q.answer[0].answ + "/" + q.answer[1].answ);
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ((std::vector<std::string>{"Drei/c/", "K\x84/a/", "Zwei/b/"}), seen);
}

}  // namespace
