// SPDX-License-Identifier: MIT
// The result list's two sorts and the crediting of answers, on the global list.
#include "src/quiz/scoring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "src/quiz/typwahl.h"

namespace {

struct Row {
  std::string name;
  int points;
  bool operator==(const Row &other) const { return name == other.name && points == other.points; }
};

std::ostream &operator<<(std::ostream &out, const Row &row) {
  return out << "'" << row.name << "' " << row.points;
}

// The global list holding `rows` followed by an end mark, as a loader leaves it.
void fill(const std::vector<Row> &rows) {
  resetrun();
  std::memset(liste, 'x', sizeof liste);  // stale bytes must not matter
  for (size_t i = 0; i < rows.size(); ++i) {
    std::strncpy(liste[i].klasse, rows[i].name.c_str(), sizeof liste[i].klasse);
    liste[i].klasse[sizeof liste[i].klasse - 1] = '\0';
    liste[i].bewert = static_cast<int16_t>(rows[i].points);
  }
  liste[rows.size()].klasse[0] = '\0';
}

// The list up to its end mark.
std::vector<Row> list() {
  std::vector<Row> rows;
  for (int i = 0; liste[i].klasse[0] != '\0'; ++i)
    rows.push_back({liste[i].klasse, liste[i].bewert});
  return rows;
}

// Classes after loading, as sorted alphabetically with CNR set.
void loadClasses(const std::vector<std::string> &names) {
  std::vector<Row> rows;
  for (const std::string &name : names) rows.push_back({name, 7});
  fill(rows);
  sortclasses(liste);
  CNR = static_cast<int16_t>(names.size());
}

const Row kCounter = {"Anzahl Fragen", 1};

TEST(Sortclasses, OrdersAlphabeticallyWithoutCaseAndAppendsTheCounterRow) {
  struct Case {
    std::vector<std::string> in;
    std::vector<std::string> out;
  } cases[] = {
      {{"West", "nord", "Ost"}, {"nord", "Ost", "West"}},
      // Of two equal names the one read later stands first.
      {{"Nord", "Nordost", "NORD"}, {"NORD", "Nord", "Nordost"}},
      {{"_x", "Zebra",
        "\x8e"
        "pfel",
        "apfel"},
       {"apfel", "Zebra", "_x",
        "\x8e"
        "pfel"}},
      {{"West", ";Nord"}, {";Nord", "West"}},
      {{"West", " Nord"}, {" Nord", "West"}},
  };
  for (const Case &c : cases) {
    std::vector<Row> in;
    for (const std::string &name : c.in) in.push_back({name, 5});
    fill(in);
    sortclasses(liste);
    std::vector<Row> expected;
    for (const std::string &name : c.out) expected.push_back({name, 0});
    expected.push_back(kCounter);
    EXPECT_EQ(expected, list()) << c.in.front();
  }
}

TEST(Sortclasses, TakesTheEmptyNameOfAnEmptyClassLine) {
  // Row 0 is sorted although its empty name looks like the end mark; the counter row follows.
  fill({{"", 5}});
  sortclasses(liste);
  EXPECT_EQ((Row{"", 0}), (Row{liste[0].klasse, liste[0].bewert}));
  EXPECT_EQ(kCounter, (Row{liste[1].klasse, liste[1].bewert}));
  EXPECT_EQ('\0', liste[2].klasse[0]);
}

TEST(Sortclasses, CutsNamesTo19Characters) {
  // A name that fills its whole field, without a terminator in it, as a longer name would.
  fill({{"Abcdefghijklmnopqrs", 0}, {"B", 0}});
  std::memset(liste[1].klasse, 'B', sizeof liste[1].klasse);
  sortclasses(liste);
  EXPECT_EQ((std::vector<Row>{{"Abcdefghijklmnopqrs", 0}, {std::string(19, 'B'), 0}, kCounter}),
            list());
}

TEST(Sortresults, OrdersByPointsReversingTies) {
  struct Case {
    std::vector<Row> in;
    std::vector<Row> out;
  } cases[] = {
      {{{"Nord", 2}, {"Ost", 1}, {"Sued", 1}, {"West", 0}},
       {{"Nord", 2}, {"Sued", 1}, {"Ost", 1}, {"West", 0}}},
      {{{"Nord", 2}, {"Sued", 1}, {"Ost", 1}, {"West", 0}},
       {{"Nord", 2}, {"Ost", 1}, {"Sued", 1}, {"West", 0}}},
      {{{"Ost", 1}, {"Sued", 1}, {"West", 1}, {"Nord", 0}},
       {{"West", 1}, {"Sued", 1}, {"Ost", 1}, {"Nord", 0}}},
      {{{"A", 0}, {"B", 0}, {"C", 0}}, {{"C", 0}, {"B", 0}, {"A", 0}}},
      {{{"A", 300}, {"B", 400}}, {{"B", 400}, {"A", 300}}},
      // Points far apart, and below zero.
      {{{"A", -5}, {"B", 400}, {"C", -5}, {"D", 400}, {"E", 0}},
       {{"D", 400}, {"B", 400}, {"E", 0}, {"C", -5}, {"A", -5}}},
      {{{"A", 1}, {"B", 129}, {"C", 1}, {"D", 128}}, {{"B", 129}, {"D", 128}, {"C", 1}, {"A", 1}}},
      {{{"A", -32768}, {"B", 32767}, {"C", -32768}}, {{"B", 32767}, {"C", -32768}, {"A", -32768}}},
  };
  for (const Case &c : cases) {
    std::vector<Row> in = c.in;
    in.push_back({"Anzahl Fragen", 99});  // whatever points it had
    fill(in);
    CNR = static_cast<int16_t>(c.in.size());
    sortresults(liste);
    std::vector<Row> expected = c.out;
    expected.push_back(kCounter);
    EXPECT_EQ(expected, list()) << c.in.front();
    EXPECT_EQ(kCounter, (Row{liste[CNR].klasse, liste[CNR].bewert}));
  }
}

// The name order as its rule states it: ASCII letters without case, the byte 0xFF first.
bool namebefore(const std::string &e, const std::string &z) {
  auto order = [](const std::string &name, size_t i) {
    const int byte = i < name.size() ? static_cast<unsigned char>(name[i]) : 0;
    if (byte >= 'a' && byte <= 'z') return byte - 'a' + 'A';
    return byte == 0xFF ? -1 : byte;
  };
  for (size_t i = 0;; ++i) {
    if (order(e, i) != order(z, i)) return order(e, i) < order(z, i);
    if (i >= e.size() || i >= z.size()) return false;
  }
}

// Against what the two sorts come to: a stable sort of the rows taken in reverse order, by the
// name order or by points, most first. Many equal names and points, so that every tie moves.
TEST(Sorts, EqualAStableSortOfTheRowsTakenInReverse) {
  uint32_t state = 1234;
  auto next = [&](int n) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) % n);
  };
  for (int round = 0; round < 300; ++round) {
    std::vector<Row> rows;
    for (int count = 1 + next(kMaxClasses); count > 0; --count) {
      std::string name;
      for (int length = 1 + next(round % 2 == 0 ? 3 : 19); length > 0; --length) {
        name += "aAbB_\x8e\xff"[next(7)];
      }
      rows.push_back({name, next(round % 3 == 0 ? 400 : 3)});
    }
    std::vector<Row> reversed(rows.rbegin(), rows.rend());

    fill(rows);
    sortclasses(liste);
    std::vector<Row> byname = reversed;
    std::stable_sort(byname.begin(), byname.end(),
                     [](const Row &a, const Row &b) { return namebefore(a.name, b.name); });
    for (Row &row : byname) row.points = 0;
    byname.push_back(kCounter);
    ASSERT_EQ(byname, list()) << "sortclasses, round " << round;

    rows.push_back({"Anzahl Fragen", 5});
    fill(rows);
    CNR = static_cast<int16_t>(rows.size() - 1);
    sortresults(liste);
    std::vector<Row> bypoints = reversed;
    std::stable_sort(bypoints.begin(), bypoints.end(),
                     [](const Row &a, const Row &b) { return a.points > b.points; });
    bypoints.push_back(kCounter);
    ASSERT_EQ(bypoints, list()) << "sortresults, round " << round;
  }
}

TEST(Crediting, MatchesTheFirstRowWhoseNameIsAPrefix) {
  loadClasses({"Nordost", "Sued", "West"});
  modclass("Nordost");
  modclass("Nordosten");
  modclass("Nord");  // no row is a prefix of it
  EXPECT_EQ((std::vector<Row>{{"Nordost", 2}, {"Sued", 0}, {"West", 0}, kCounter}), list());

  loadClasses({"Nord", "Nordost"});
  modclass("Nordost");
  EXPECT_EQ((std::vector<Row>{{"Nord", 1}, {"Nordost", 0}, kCounter}), list());
  liste[1].bewert = 5;
  sortresults(liste);  // now 'Nordost' stands first
  modclass("Nordost");
  EXPECT_EQ((std::vector<Row>{{"Nordost", 6}, {"Nord", 1}, kCounter}), list());
}

Tquestion questionWith(const std::vector<std::string> &names) {
  Tquestion q = {};
  std::strcpy(q.quest, "Frage");
  std::strcpy(q.answer[0].answ, "Antwort");
  for (size_t i = 0; i < names.size(); ++i)
    std::strcpy(q.answer[0].modclass[i].name, names[i].c_str());
  return q;
}

TEST(Crediting, AnAnswerCreditsEachNameAndTheCounterRow) {
  struct Case {
    std::vector<std::string> classes;
    std::vector<std::string> names;
    std::vector<Row> after;
  } cases[] = {
      {{"Sued", "West"}, {"Sued", "West"}, {{"Sued", 1}, {"West", 1}, {"Anzahl Fragen", 2}}},
      {{"Sued", "West"}, {"Sued", "Sued"}, {{"Sued", 2}, {"West", 0}, {"Anzahl Fragen", 2}}},
      // An empty class line passes one empty name: it credits no class.
      {{"Sued", "West"}, {}, {{"Sued", 0}, {"West", 0}, {"Anzahl Fragen", 2}}},
      // 'Anzahl' is a prefix of the counter row's name and takes its point.
      {{"Anzahl", "West"}, {"West"}, {{"Anzahl", 1}, {"West", 1}, {"Anzahl Fragen", 1}}},
      // All 29 names an answer can hold: the last one is credited too.
      {{"Sued", "West"},
       [] {
         std::vector<std::string> names(28, "Sued");
         names.push_back("West");
         return names;
       }(),
       {{"Sued", 28}, {"West", 1}, {"Anzahl Fragen", 2}}},
  };
  for (const Case &c : cases) {
    loadClasses(c.classes);
    useanswer(questionWith(c.names), 0);
    EXPECT_EQ(c.after, list()) << c.classes.front() << " " << c.names.size();
  }
}

TEST(Crediting, TheEmptyClassTakesEveryPoint) {
  loadClasses({""});
  useanswer(questionWith({"Sued", "West"}), 0);
  EXPECT_EQ(3, liste[0].bewert);
  EXPECT_EQ(1, liste[1].bewert);
}

void answer(const std::vector<std::string> &names) {
  useanswer(questionWith(names), 0);
}

// Rows 0 .. CNR, the counter row included.
std::vector<Row> counted() {
  std::vector<Row> rows;
  for (int i = 0; i <= CNR; ++i) rows.push_back({liste[i].klasse, liste[i].bewert});
  return rows;
}

const char kNineteen[] = "Abcdefghijklmnopqrs";

// Rounds of crediting and sorting: each credit must see the list in the order the last sort
// left it.
TEST(Crediting, FollowsTheOrderOfTheLastSort) {
  struct Case {
    const char *what;
    std::vector<Row> rows;  // the counter row last, at CNR
    void (*rounds)();
    std::vector<Row> after;
  } cases[] = {
      {"a prefix sorted before the longer name",
       {{"Nordost", 0}, {"Nord", 0}, kCounter},
       [] {
         answer({"Nordost"});
         liste[1].bewert = 5;
         sortresults(liste);
         answer({"Nordost", "Nordwest"});
       },
       {{"Nord", 7}, {"Nordost", 1}, {"Anzahl Fragen", 2}}},
      {"duplicate names moved by the sort: the lower row",
       {{"Nord", 0}, {"Sued", 1}, {"Nord", 2}, kCounter},
       [] {
         sortresults(liste);  // Nord (2), Sued, Nord (0)
         answer({"Nordpol"});
         sortresults(liste);  // Nord (3), Sued, Nord (0)
         liste[2].bewert = 9;
         sortresults(liste);  // Nord (9), Nord (3), Sued
         answer({"Nordpol", "Nord"});
       },
       {{"Nord", 11}, {"Nord", 3}, {"Sued", 1}, {"Anzahl Fragen", 2}}},
      {"ties reversed over several rounds",
       {{"P", 0}, {"Q", 0}, {"R", 0}, {"S", 0}, kCounter},
       [] {
         answer({"Q"});
         sortresults(liste);  // Q, S, R, P
         answer({"R"});
         sortresults(liste);  // R, Q, P, S
         answer({"P", "S"});
         sortresults(liste);  // S, P, Q, R
         answer({"R"});
       },
       {{"S", 1}, {"P", 1}, {"Q", 1}, {"R", 2}, {"Anzahl Fragen", 2}}},
      {"rows of 18 and 19 characters",
       {{"Abcdefghijklmnopqr", 0}, {kNineteen, 0}, {"Abcdefghijklmnopqrt", 0}, kCounter},
       [] {
         answer({kNineteen, "Abcdefghijklmnopqrt", "Abcdefghijklmnopqrstuvwxyz"});
         liste[0].klasse[0] = 'X';  // now no row is a prefix of the 18 characters
         answer({kNineteen, "Abcdefghijklmnopqrt", "Abcdefghijklmnopqrstuvwxyz",
                 "Abcdefghijklmnopqr"});
       },
       {{"Xbcdefghijklmnopqr", 3},
        {kNineteen, 2},
        {"Abcdefghijklmnopqrt", 1},
        {"Anzahl Fragen", 3}}},
  };
  for (const Case &c : cases) {
    fill(c.rows);
    CNR = static_cast<int16_t>(c.rows.size() - 1);
    c.rounds();
    EXPECT_EQ(c.after, counted()) << c.what;
  }
}

TEST(Crediting, OnlyTheRowsUpToTheCounterRowCanTakeAPoint) {
  fill({{"Nord", 0}, {"Sued", 0}, {"West", 0}, {"Ost", 0}});
  CNR = 1;
  answer({"West"});
  CNR = 2;
  answer({"West", "Ost"});
  CNR = 3;
  answer({"Ost"});
  CNR = 2;
  modclass("Ost");
  EXPECT_EQ((std::vector<Row>{{"Nord", 0}, {"Sued", 0}, {"West", 1}, {"Ost", 1}}), list());
}

// Against the rule itself, on lists full of prefixes, repeated names and the empty name, which
// change between the credits as tests and the sorts change them: every credit lands on the first
// row in list order whose name is a prefix of the credited name, or nowhere.
TEST(Crediting, AnyListCreditsTheFirstRowWhoseNameIsAPrefix) {
  uint32_t state = 4711;
  auto next = [&](int n) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) % n);
  };
  auto name = [&](int longest) {
    std::string text;
    for (int length = next(longest + 1); length > 0; --length) text += "ab"[next(2)];
    return text;
  };
  for (int round = 0; round < 300; ++round) {
    std::vector<Row> rows;
    for (int count = 1 + next(kMaxClasses); count > 0; --count) rows.push_back({name(4), 0});
    if (round % 7 == 0) rows[next(rows.size())].name = std::string(19, 'a');
    fill(rows);
    CNR = static_cast<int16_t>(rows.size()) - 1;  // the last row stands in for the counter row
    for (int credit = 0; credit < 20; ++credit) {
      std::string credited = credit % 5 == 4 ? std::string(19 + next(3), 'a') : name(6);
      int expected = -1;
      for (int i = 0; i <= CNR && expected < 0; ++i) {
        if (credited.compare(0, rows[i].name.size(), rows[i].name) == 0) expected = i;
      }
      if (expected >= 0) ++rows[expected].points;
      if (credit % 2 == 0) {
        modclass(credited.c_str());
      } else {
        useanswer(questionWith({credited}), 0);
        // The answer credits the counter row's name too, after its own.
        for (int i = 0; i <= CNR; ++i) {
          if (std::string(kCounterRow).compare(0, rows[i].name.size(), rows[i].name) == 0) {
            ++rows[i].points;
            break;
          }
        }
      }
      std::vector<Row> now;
      for (int i = 0; i <= CNR; ++i) now.push_back({liste[i].klasse, liste[i].bewert});
      ASSERT_EQ(rows, now) << "round " << round << ", credit " << credit << " " << credited;
      if (credit == 10) {  // the list changes between credits: two rows swap
        int a = next(rows.size()), b = next(rows.size());
        std::swap(rows[a], rows[b]);
        std::swap(liste[a], liste[b]);
      }
    }
  }
}

}  // namespace
