// SPDX-License-Identifier: MIT
// The heap after the start-up: a round asks for no memory, so that a quiz that has started can
// always be played to its end. Every allocation of this process is counted, the C library's
// own (a stream opened per round) as well as operator new.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/lines.h"
#include "console/plain.h"
#include "tests/harness.h"

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *pointer, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
void __libc_free(void *pointer);
}

namespace {
unsigned long allocations = 0;
}  // namespace

// Every allocation of the process passes here; operator new comes to malloc too.
extern "C" {
void *malloc(size_t size) {
  ++allocations;
  return __libc_malloc(size);
}
void *calloc(size_t count, size_t size) {
  ++allocations;
  return __libc_calloc(count, size);
}
void *realloc(void *pointer, size_t size) {
  ++allocations;
  return __libc_realloc(pointer, size);
}
void *aligned_alloc(size_t alignment, size_t size) {
  ++allocations;
  return __libc_memalign(alignment, size);
}
int posix_memalign(void **into, size_t alignment, size_t size) {
  ++allocations;
  *into = __libc_memalign(alignment, size);
  return *into == nullptr ? ENOMEM : 0;
}
void free(void *pointer) {
  __libc_free(pointer);
}
}

namespace {

// Notes the count at every wait, in room of its own, and hands the screen on to the front end
// that a player has.
class CountingFrontend : public console::Frontend {
 public:
  explicit CountingFrontend(console::Frontend &shown) : shown_(shown) {}
  int waitForKey(const console::Screen &screen) override {
    int key = shown_.waitForKey(screen);
    if (waits < kMostWaits) counts[waits++] = allocations;
    return key;
  }
  void finish(const console::Screen &screen) override { shown_.finish(screen); }
  bool tellsItems() const override { return shown_.tellsItems(); }
  void say(const char *text) override { shown_.say(text); }
  void ask(const char *prompt) override { shown_.ask(prompt); }
  void echo(const char *key) override { shown_.echo(key); }
  void sayAsFiled(const char *cp437, const char *filed) override {
    shown_.sayAsFiled(cp437, filed);
  }

  static constexpr int kMostWaits = 600;
  unsigned long counts[kMostWaits] = {};
  int waits = 0;

 private:
  console::Frontend &shown_;
};

// `questions` questions of 7 answers, each with its own number of classes and text lengths, so
// that no round's text is the largest seen before it; `mark` in every text.
std::string quiz(int questions, const std::string &mark = "") {
  std::string text = "Alpha;Beta;Gamma;Delta;Epsilon;Zeta;Eta;Theta\n";
  for (int q = 0; q < questions; ++q) {
    text += "?Frage " + mark + std::to_string(q) + std::string(static_cast<size_t>(q % 300), 'x') +
            "\n";
    for (int a = 0; a < 7; ++a) {
      text += "!Antwort " + mark + std::string(static_cast<size_t>((q * 7 + a) % 200), 'y') + "\n";
      for (int n = 0; n <= (q + a) % 29; ++n) text += (n ? ";" : "") + std::string("Beta");
      text += "\n";
    }
    text += "\n";
  }
  return text;
}

struct Played {
  int waits;
  unsigned long inRounds;  // from the first wait to the last
};

Played playCounted(console::Frontend &shown, int questions, const std::string &mark = "") {
  harness::ScratchFolder folder;
  folder.write("typwahl.dat", quiz(questions, mark));
  CountingFrontend counting(shown);
  EXPECT_EQ(0, harness::runQuiz(counting, 7));
  return {counting.waits, counting.counts[counting.waits - 1] - counting.counts[0]};
}

// A front end that answers 1 to every question, as a player who never ends early.
class AnswerOne : public console::Frontend {
 public:
  int waitForKey(const console::Screen &) override { return '1'; }
  void finish(const console::Screen &) override {}
};

TEST(Allocation, NoRoundAsksForMemory) {
  for (int questions : {2, 500}) {
    AnswerOne answering;
    Played played = playCounted(answering, questions);
    EXPECT_EQ(questions, played.waits);
    EXPECT_EQ(0u, played.inRounds) << questions << " rounds";
  }
}

TEST(Allocation, NoRoundOfThePlainOrTheLineFrontEndAsksForMemory) {
  // Its keys: 1 for every question, from a file; its output to files as well.
  std::FILE *keys = std::tmpfile();
  std::FILE *out = std::tmpfile();
  std::FILE *errors = std::tmpfile();
  ASSERT_NE(nullptr, keys);
  for (int i = 0; i < 500; ++i) std::fputc('1', keys);
  for (bool lines : {false, true}) {
    std::rewind(keys);
    console::PlainFrontend plain(keys, out, errors);
    console::LineFrontend lineByLine(keys, out, errors);
    console::Frontend &frontend = lines ? static_cast<console::Frontend &>(lineByLine) : plain;
    Played played = playCounted(frontend, 500);
    EXPECT_EQ(500, played.waits);
    EXPECT_EQ(0u, played.inRounds) << (lines ? "line mode" : "plain mode");
  }
  std::fclose(keys);
  std::fclose(out);
  std::fclose(errors);
}

// A UTF-8 file read again as it stands each round, its characters beyond the screen's code
// page written as the file has them.
TEST(Allocation, NoRoundOfTheLineFrontEndAsksForMemoryWritingAUtf8FilesCharacters) {
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(nullptr, std::setlocale(LC_ALL, "C.UTF-8"));
  std::FILE *keys = std::tmpfile();
  std::FILE *out = std::tmpfile();
  std::FILE *errors = std::tmpfile();
  ASSERT_NE(nullptr, keys);
  for (int i = 0; i < 500; ++i) std::fputc('1', keys);
  std::rewind(keys);
  {
    console::LineFrontend lineByLine(keys, out, errors);
    Played played = playCounted(lineByLine, 500, "€ → 😀 ä ");
    EXPECT_EQ(500, played.waits);
    EXPECT_EQ(0u, played.inRounds);
  }
  std::rewind(out);
  char head[4096] = {};
  EXPECT_LT(0u, std::fread(head, 1, sizeof head - 1, out));
  EXPECT_NE(nullptr, std::strstr(head, "Frage € → 😀 ä ")) << head;
  std::fclose(keys);
  std::fclose(out);
  std::fclose(errors);
  std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
