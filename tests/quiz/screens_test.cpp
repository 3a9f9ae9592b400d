// SPDX-License-Identifier: MIT
// Whole screens of scripted runs: what a person sees at every wait for a key and at the end.
#include "src/quiz/screens.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "tests/harness.h"

namespace {

using harness::screenText;

// Builds the class line of a question file, such as 'K01;K02;K03' for 3. The leading zero makes
// alphabetical order the same as numerical order up to 99, so the expected screens can be read off
// by counting down.
std::string classes(int count) {
  std::string line;
  for (int i = 1; i <= count; ++i)
    line += (i > 1 ? ";K" : "K") + std::string(i < 10 ? "0" : "") + std::to_string(i);
  return line;
}

const char kBanner[] = "                   TYPWAHL - Welcher Typ sind Sie?";

// One key for each question, and the run then ends without a further wait. Key 1 credits Nord, key
// 2 credits both classes, so Nord ends at 2 of 2 points and Ost at 1 of 2, which is 50 %.
TEST(Rounds, SeedZeroTakesQuestionZeroThenOneThenEndsByItself) {
  harness::Outcome run = harness::play(
      "Nord;Ost\n?Frage null\n!Ja\nNord\n\n?Frage eins\n!Nein\nOst\n!Vielleicht\nNord;Ost\n",
      harness::keys("12"), 0);
  ASSERT_EQ(2u, run.waits.size());
  // The line break that opens the raw string stands for the blank row 1, so the question is in row
  // 2. No results or banner are expected yet; they show from the first answer on.
  EXPECT_EQ(screenText(R"(
 Frage null

 1) Ja

 Antwort (0=Ende):
)"),
            run.waits[0].text());
  // Columns and rows of the cursor count from 1, while the index into rows[] counts from 0. The
  // prompt's text ends in column 18 and the key is awaited in column 20.
  EXPECT_EQ(20, run.waits[0].column);
  EXPECT_EQ(6, run.waits[0].row);
  EXPECT_EQ(screenText(R"(
 Frage eins

 1) Nein
 2) Vielleicht

 Antwort (0=Ende):
















 Nord           = 100 %    Ost            =   0 %    Anzahl Fragen  =   1 /   2
                   TYPWAHL - Welcher Typ sind Sie?)"),
            run.waits[1].text());
  // The closing message replaces the dialogue, and the results below it already include the last
  // answer.
  EXPECT_EQ(screenText(R"(
 Das Programm wurde beendet.





















 Nord           = 100 %    Ost            =  50 %    Anzahl Fragen  =   2 /   2
                   TYPWAHL - Welcher Typ sind Sie?)"),
            run.last.text());
  EXPECT_EQ(0, run.status);
}

// With seed 4711 the first draw falls in the last third and gives question 2, the next gives
// question 0, and question 1 is left for the end. The second answers credit Ruhesucher and
// Genießer, then Ruhesucher, then Genießer twice: 3 of 3 is 100 %, and 2 of 3 is cut to 66 %, not
// rounded up.
TEST(Rounds, AnsweringEveryQuestionOfAUtf8FileEndsTheQuiz) {
  const std::string file =
      "Genießer;Abenteurer;Ruhesucher\n"
      "Eine Zeile Kommentar\n"
      "?Was packen Sie zuerst ein?\n!Den Rucksack\nAbenteurer\n!Ein gutes Buch\nRuhesucher\n"
      "!Die Gewürze\nGenießer\n\n"
      "?Wo übernachten Sie?\n!Im Zelt\nAbenteurer\n!Im Schloss\nGenießer;Genießer\n\n"
      "?Wie früh stehen Sie auf?\n!Vor sechs\nAbenteurer\n!Gar nicht\nRuhesucher;Genießer\n";
  harness::Outcome run = harness::play(file, harness::keys("222"), 4711);
  ASSERT_EQ(3u, run.waits.size());
  std::vector<std::string> firstRows;
  for (const harness::Snapshot &wait : run.waits) firstRows.push_back(wait.rows[1]);
  // Index 1 is screen row 2, where a question's text begins; each of these fits in one row.
  EXPECT_EQ((std::vector<std::string>{" Wie früh stehen Sie auf?", " Was packen Sie zuerst ein?",
                                      " Wo übernachten Sie?"}),
            firstRows);
  EXPECT_EQ(screenText(R"(
 Das Programm wurde beendet.




















 Genießer       = 100 %    Abenteurer     =   0 %
 Ruhesucher     =  66 %    Anzahl Fragen  =   3 /   3
                   TYPWAHL - Welcher Typ sind Sie?)"),
            run.last.text());
}

// The question on screen when 0 is pressed does not count as answered, so the counter stays at 0
// of 2. With no answers there is nothing to divide by, and the shares must still come out as 0 %.
TEST(Rounds, ZeroAtTheFirstQuestionShowsEveryShareAsZero) {
  harness::Outcome run = harness::play(
      "Nord;Ost;Sued;West\n?Wohin?\n!A\nNord\n\n?Zweite\n!B\nOst\n", harness::keys("0"), 0);
  ASSERT_EQ(1u, run.waits.size());
  // Equal points come out of the sort by points in reverse: here reverse alphabetical.
  EXPECT_EQ(screenText(R"(
 Das Programm wurde beendet.




















 West           =   0 %    Ost            =   0 %    Anzahl Fragen  =   0 /   2
 Sued           =   0 %    Nord           =   0 %
                   TYPWAHL - Welcher Typ sind Sie?)"),
            run.last.text());
}

// The question has three answers, so only 0 to 3 are valid. The list mixes letters, digits that
// are too high, line ends, a blank, control and high bytes, and ends with the valid 3 that
// finishes the run.
TEST(Rounds, IgnoresEveryKeyButZeroAndTheNumbersOfTheAnswers) {
  std::vector<int> keys = harness::keys("abc489\n\r \x80\xff\x1b");
  keys.push_back(console::kOtherKey);  // a cursor key in terminal mode
  keys.push_back('3');
  harness::Outcome run = harness::play("X;Y;Z\n?Frage\n!eins\nX\n!zwei\nY\n!drei\nZ\n", keys, 0);
  // One wait for each key shows that an ignored key leads to another wait and that the final 3 is
  // the first key accepted.
  ASSERT_EQ(keys.size(), run.waits.size());
  const std::string question = screenText(R"(
 Frage

 1) eins
 2) zwei
 3) drei

 Antwort (0=Ende):
)");
  // An ignored key must leave no trace: neither an echo on the screen nor a moved cursor.
  for (const harness::Snapshot &wait : run.waits) {
    EXPECT_EQ(question, wait.text());
    EXPECT_EQ(20, wait.column);
    EXPECT_EQ(8, wait.row);
  }
  EXPECT_EQ(" Z              = 100 %    Y              =   0 %", run.last.rows[22]);
}

// Keys 8 and 9 lie just above the highest answer and are passed over, which makes three waits; 7
// is then taken.
TEST(Rounds, SevenAnswersAcceptTheKeysZeroToSeven) {
  std::string file = "P;Q;R;S;T;U;V\n?Frage\n";
  for (char c = 'P'; c <= 'V'; ++c) file += std::string("!") + c + "\n" + c + "\n";
  harness::Outcome run = harness::play(file, harness::keys("897"), 0);
  ASSERT_EQ(3u, run.waits.size());
  // Answers begin in row 4, two below a question of one row, so the seventh is in row 10, index 9.
  EXPECT_EQ(" 7) V", run.waits[0].rows[9]);
  // Seven classes and the counter make eight entries, hence three rows, 22 to 24. This is the
  // uppermost, holding the first, fourth and seventh entry.
  EXPECT_EQ(" V              = 100 %    R              =   0 %    U              =   0 %",
            run.last.rows[21]);
}

TEST(Rounds, CreditsByPrefixInTheListsCurrentOrder) {
  // 'Anzahl' is a prefix of the counter row's name: it takes the counter's point on every
  // answer and is shown in the counter's format. After the first round the tied 'Nord' and
  // 'Nordost' have swapped places, so that 'Nordost' now matches its own class first.
  harness::Outcome run =
      harness::play("Nord;Nordost;Sued;Anzahl\n?Eins\n!Sued\nSued\n\n?Zwei\n!Nordost\nNordost\n",
                    harness::keys("11"), 0);
  ASSERT_EQ(2u, run.waits.size());
  // An entry is 26 columns wide and the counter's format fills them all, so 'Nord' follows
  // 'Anzahl' without a blank between them. A percentage leaves four blanks at its end.
  EXPECT_EQ(screenText(R"(
 Zwei

 1) Nordost

 Antwort (0=Ende):
















 Sued           = 100 %    Nordost        =   0 %    Anzahl Fragen  =   1 /   2
 Anzahl         =   1 /   2Nord           =   0 %
                   TYPWAHL - Welcher Typ sind Sie?)"),
            run.waits[1].text());
  // Anzahl leads with two points, one for each answer. Nordost has the second round's point; had
  // Nord still stood before it in the list, Nord would have taken that point as a prefix.
  EXPECT_EQ(" Anzahl         =   2 /   2Nordost        =  50 %    Anzahl Fragen  =   2 /   2",
            run.last.rows[22]);
  EXPECT_EQ(" Sued           =  50 %    Nord           =   0 %", run.last.rows[23]);
}

// A share is points divided by answers given, not by credits given out: two points for Sued from
// one answer are 2 / 1 = 200 %. Repeated names in a class line are not merged.
TEST(Rounds, AClassCreditedTwiceByOneAnswerExceeds100Percent) {
  harness::Outcome run =
      harness::play("Sued;West\n?F\n!Ja\nSued;Sued;West\n", harness::keys("1"), 0);
  EXPECT_EQ(" Sued           = 200 %    West           = 100 %    Anzahl Fragen  =   1 /   1",
            run.last.rows[23]);
}

// A share of four digits widens its entry; the next column's entry, printed later, covers the
// end of it.
TEST(Rounds, AShareOfFourDigitsWidensItsEntry) {
  // Twelve credits from a single answer give 12 / 1 = 1200 %. An answer can name up to 29 classes,
  // so all twelve are loaded.
  std::string sued;
  for (int i = 0; i < 12; ++i) sued += i == 0 ? "Sued" : ";Sued";
  harness::Outcome run = harness::play("Sued;West\n?F\n!Ja\n" + sued + "\n", harness::keys("1"), 0);
  EXPECT_EQ(" Sued           = 1200 %   West           =   0 %    Anzahl Fragen  =   1 /   1",
            run.last.rows[23]);
}

// Two classes and the counter are three entries, one for each column, so row 24 is enough.
TEST(Results, TwoClassesStandInOneRow) {
  harness::Outcome run = harness::play("Nord;Ost\n?F\n!a\nNord\n", harness::keys("0"), 0);
  EXPECT_EQ(" Ost            =   0 %    Nord           =   0 %    Anzahl Fragen  =   0 /   1",
            run.last.rows[23]);
  // Row 23 stays empty, which shows that no second row of results was begun.
  EXPECT_EQ("", run.last.rows[22]);
}

// Ten entries with the counter need four rows in three columns. The block ends in row 24 above the
// banner, so it starts in row 25 - 4 = 21, and each column is filled downwards before the next
// begins.
TEST(Results, NineClassesFillThreeColumnsFromRow21) {
  harness::Outcome run = harness::play(classes(9) + "\n?F\n!a\nK01\n", harness::keys("0"), 0);
  EXPECT_EQ(screenText(R"(
 Das Programm wurde beendet.


















 K09            =   0 %    K05            =   0 %    K01            =   0 %
 K08            =   0 %    K04            =   0 %    Anzahl Fragen  =   0 /   1
 K07            =   0 %    K03            =   0 %
 K06            =   0 %    K02            =   0 %
                   TYPWAHL - Welcher Typ sind Sie?)"),
            run.last.text());
}

// 48 classes and the counter are 49 entries; 49 / 3 rounded up is 17 rows, which start in row 25 -
// 17 = 8. Two full columns take 34 entries and leave 15 for the third, the counter last.
TEST(Results, FortyEightClassesFillColumnsOf17_17And15FromRow8) {
  harness::Outcome run = harness::play(classes(48) + "\n?F\n!a\nK01\n", harness::keys("0"), 0);
  EXPECT_EQ(screenText(R"(
 Das Programm wurde beendet.





 K48            =   0 %    K31            =   0 %    K14            =   0 %
 K47            =   0 %    K30            =   0 %    K13            =   0 %
 K46            =   0 %    K29            =   0 %    K12            =   0 %
 K45            =   0 %    K28            =   0 %    K11            =   0 %
 K44            =   0 %    K27            =   0 %    K10            =   0 %
 K43            =   0 %    K26            =   0 %    K09            =   0 %
 K42            =   0 %    K25            =   0 %    K08            =   0 %
 K41            =   0 %    K24            =   0 %    K07            =   0 %
 K40            =   0 %    K23            =   0 %    K06            =   0 %
 K39            =   0 %    K22            =   0 %    K05            =   0 %
 K38            =   0 %    K21            =   0 %    K04            =   0 %
 K37            =   0 %    K20            =   0 %    K03            =   0 %
 K36            =   0 %    K19            =   0 %    K02            =   0 %
 K35            =   0 %    K18            =   0 %    K01            =   0 %
 K34            =   0 %    K17            =   0 %    Anzahl Fragen  =   0 /   1
 K33            =   0 %    K16            =   0 %
 K32            =   0 %    K15            =   0 %
                   TYPWAHL - Welcher Typ sind Sie?)"),
            run.last.text());
}

// The name is 20 characters long and is kept to 19. From column 54, those 19 and ' =   0 %' would
// reach column 80, so the percent sign is what gets cut.
TEST(Results, ALongNameInTheThirdColumnEndsBeforeColumn80) {
  // Its end is cut rather than run on into the next row, where it would blank the start of
  // 'Epsilon' and push the counter row over it.
  harness::Outcome run = harness::play(
      "Alpha mit Zusatzname;Beta;Gamma;Delta;Epsilon\n?F\n!x\nGamma\n", harness::keys("0"), 0);
  // Without points the order is reverse alphabetical, which puts the name with 'A' fifth of six
  // entries and so at the top of the third column.
  EXPECT_EQ(" Gamma          =   0 %    Delta          =   0 %    Alpha mit Zusatznam =   0",
            run.last.rows[22]);
  EXPECT_EQ(" Epsilon        =   0 %    Beta           =   0 %    Anzahl Fragen  =   0 /   1",
            run.last.rows[23]);
  // In the first and second columns the next entry covers the end of a long one.
  run = harness::play("Langer Klassennamen;Beta\n?F\n!x\nBeta\n", harness::keys("0"), 0);
  // The entry's percent sign would stand in column 28, exactly where 'Beta' is then printed.
  EXPECT_EQ(" Langer Klassennamen =   0 Beta           =   0 %    Anzahl Fragen  =   0 /   1",
            run.last.rows[23]);
}

// A question starts in column 2 and an answer's text in column 5, so up to the limit 79 the room
// is 77 and 74 characters, the lengths of these two words. The short word behind each goes to the
// next row, at its text's own indent.
TEST(Dialogue, AWordExactlyAsLongAsTheRoomStaysOnItsRow) {
  const std::string a77(77, 'A'), b74(74, 'B');
  harness::Outcome run =
      harness::play("N\n?" + a77 + " x\n!" + b74 + " y\nN\n!Kurz\nN\n", harness::keys("0"), 0);
  EXPECT_EQ(
      screenText("\n " + a77 + "\n x\n\n 1) " + b74 + "\n    y\n 2) Kurz\n\n Antwort (0=Ende):\n"),
      run.waits[0].text());
  EXPECT_EQ(9, run.waits[0].row);
  // One more letter and the word starts a new row; its blank then wraps past column 80.
  run = harness::play("N\n?A" + a77 + " x\n!B" + b74 + " y\nN\n", harness::keys("0"), 0);
  // Here 'x' and 'y' stand in column 1 without an indent: the wrapped blank has already put the
  // cursor on a new row with ample room, so no move to the left margin takes place.
  EXPECT_EQ(screenText("\n\n A" + a77 + "\nx\n\n 1)\n    B" + b74 + "\ny\n\n Antwort (0=Ende):\n"),
            run.waits[0].text());
}

// The question takes rows 2 to 6 and the seven answers two rows each, 8 to 21, which puts the
// prompt in row 23. Nine classes and the counter occupy rows 21 to 24 from the first round on, so
// the two areas overlap.
TEST(Dialogue, ALongQuestionWithSevenAnswersRunsOverTheResults) {
  std::string question;
  for (int i = 1; i <= 39; ++i)
    question += (i > 1 ? " Frage" : "Frage") + std::string(i < 10 ? "0" : "") + std::to_string(i);
  // The first question is a short one that credits K09, so that results are already on the screen
  // when the long question is drawn.
  std::string file = classes(9) + "\n?Erste Frage\n!Ja\nK09\n\n?" + question + "\n";
  for (int a = 1; a <= 7; ++a) {
    file += "!";
    for (int w = 1; w <= 8; ++w)
      file += (w > 1 ? " Antwort" : "Antwort") + std::to_string(a) + "." + std::to_string(w);
    file += "\nK0" + std::to_string(a) + "\n";
  }
  harness::Outcome run = harness::play(file, harness::keys("17"), 0);
  ASSERT_EQ(2u, run.waits.size());
  // Nothing clears a row: where the dialogue's text ends, the results stay.
  EXPECT_EQ(screenText(R"(
 Frage01 Frage02 Frage03 Frage04 Frage05 Frage06 Frage07 Frage08 Frage09
 Frage10 Frage11 Frage12 Frage13 Frage14 Frage15 Frage16 Frage17 Frage18
 Frage19 Frage20 Frage21 Frage22 Frage23 Frage24 Frage25 Frage26 Frage27
 Frage28 Frage29 Frage30 Frage31 Frage32 Frage33 Frage34 Frage35 Frage36
 Frage37 Frage38 Frage39

 1) Antwort1.1 Antwort1.2 Antwort1.3 Antwort1.4 Antwort1.5 Antwort1.6
    Antwort1.7 Antwort1.8
 2) Antwort2.1 Antwort2.2 Antwort2.3 Antwort2.4 Antwort2.5 Antwort2.6
    Antwort2.7 Antwort2.8
 3) Antwort3.1 Antwort3.2 Antwort3.3 Antwort3.4 Antwort3.5 Antwort3.6
    Antwort3.7 Antwort3.8
 4) Antwort4.1 Antwort4.2 Antwort4.3 Antwort4.4 Antwort4.5 Antwort4.6
    Antwort4.7 Antwort4.8
 5) Antwort5.1 Antwort5.2 Antwort5.3 Antwort5.4 Antwort5.5 Antwort5.6
    Antwort5.7 Antwort5.8
 6) Antwort6.1 Antwort6.2 Antwort6.3 Antwort6.4 Antwort6.5 Antwort6.6
    Antwort6.7 Antwort6.8
 7) Antwort7.1 Antwort7.2 Antwort7.3 Antwort7.4 Antwort7.5 Antwort7.6
 K09Antwort7.7 Antwort7.8  K05            =   0 %    K01            =   0 %
 K08            =   0 %    K04            =   0 %    Anzahl Fragen  =   1 /   2
 Antwort (0=Ende):  0 %    K03            =   0 %
 K06            =   0 %    K02            =   0 %
                   TYPWAHL - Welcher Typ sind Sie?)"),
            run.waits[1].text());
  // The prompt keeps its usual column even where it overwrites a row of results.
  EXPECT_EQ(20, run.waits[1].column);
  EXPECT_EQ(23, run.waits[1].row);
  // The last screen is whole again: K07's row, which the prompt had partly covered, shows nothing
  // of the dialogue. One point of two answers is 50 %.
  EXPECT_EQ(" K07            =  50 %    K04            =   0 %    Anzahl Fragen  =   2 /   2",
            run.last.rows[21]);
}

TEST(Results, TheLastScreenAsTextBeginsWithTheClosingMessage) {
  // Written back below the full screen, the last screen leaves out its blank rows above the
  // closing message and keeps one blank between it and the results.
  harness::play("Nord;Ost\n?Frage\n!Ja\nNord\n", harness::keys("1"), 0);
  std::vector<int> rows;
  // The console still holds the final screen after the run has returned, and that screen is read
  // here.
  for (int row : console::screen().readableRows()) rows.push_back(row);
  // The 0 stands for the single blank row kept in place of rows 3 to 23; the other numbers are
  // screen rows: message, results and banner.
  EXPECT_EQ((std::vector<int>{2, 0, 24, 25}), rows);
}

// promptrow must give the row that showquestion then really reaches, without touching the visible
// screen or its cursor.
TEST(Dialogue, ThePromptRowIsLaidOutOnAScreenOfItsOwn) {
  // Where the prompt stands after showquestion, while the console shows what it showed.
  harness::ScriptFrontend frontend{{}};
  console::attach(&frontend);
  // Zeroing the record leaves the third answer's text empty, and an empty text ends the list of
  // answers.
  Tquestion q = {};
  std::string words;
  for (int i = 0; i < 20; ++i) words += "Wort ";
  // 20 times 'Wort ' is 100 characters; 15 words fit in the 77 columns of the first row and five
  // go to the second.
  std::strcpy(q.quest, words.c_str());  // two rows
  std::strcpy(q.answer[0].answ, "a");
  std::strcpy(q.answer[1].answ, "b");
  console::moveTo(7, 20);
  console::put("da");
  // This has to be a copy; a reference would compare the screen with itself below.
  const console::Screen before = console::screen();
  // Question in rows 2 and 3, answers in 5 and 6, a blank row before and after them, prompt in 8.
  EXPECT_EQ(8, promptrow(q));
  EXPECT_TRUE(before.sameCells(console::screen()));
  // Two characters written from column 7 leave the cursor in column 9, where it must still be.
  EXPECT_EQ(9, console::column());
  EXPECT_EQ(20, console::row());
  showquestion(q);
  EXPECT_EQ(8, console::row());
  // The frontend is a local object, so it is detached before it goes out of scope.
  console::detach();
}

// A line that starts with neither '?' nor '!' adds no question. The run then ends before any wait
// for a key, with 0 of 0 questions and shares of 0 %.
TEST(Rounds, AFileWithoutQuestionsShowsTheResultsAndTheClosingMessage) {
  harness::Outcome run = harness::play("Nord;Ost\nnur ein Kommentar\n", harness::keys(""), 0);
  EXPECT_TRUE(run.waits.empty());
  EXPECT_EQ(" Das Programm wurde beendet.", run.last.rows[1]);
  EXPECT_EQ(" Ost            =   0 %    Nord           =   0 %    Anzahl Fragen  =   0 /   0",
            run.last.rows[23]);
  // The banner is drawn even though no round took place.
  EXPECT_EQ(kBanner, run.last.rows[24]);
}

}  // namespace
