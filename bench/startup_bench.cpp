// SPDX-License-Identifier: MIT
// Start-up and one round early and late in a run, on the largest legal file and on a file with
// 50 MB of empty lines before its questions, each against one plain read of the whole file into
// memory as the yardstick. The goals: the start-up no more than 5 reads in ASCII, 8 in UTF-8
// and 20 on the empty lines; a round no more than 0.1 of a read, and 10 ms on the empty lines.
// The parts of the start-up are measured as well, to show where its time goes. A round of the
// program itself in plain mode on the largest files is measured as a whole process: a run with
// 500 answers less one that ends at once, over 500, against cat writing the same bytes; the
// goals are 8 us in ASCII and 10 us in UTF-8, or 10 times cat. After the runs the ratios are
// printed, and those of the authors' check against the start-up.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/largest.h"
#include "console/console.h"
#include "src/authors/blocklines.h"
#include "src/authors/check.h"
#include "src/questionfile/linerules.h"
#include "src/questionfile/questionfile.h"
#include "src/quiz/questions.h"
#include "src/quiz/scoring.h"
#include "src/quiz/screens.h"
#include "src/quiz/typwahl.h"

namespace {

// The files measured: the largest legal file in both encodings, and a small quiz behind 50 MB
// of empty lines.
enum class Kind { kAscii, kUtf8, kEmptyLines };
constexpr Kind kKinds[] = {Kind::kAscii, Kind::kUtf8, Kind::kEmptyLines};

// Shows nothing and answers every wait with the key 0: the rounds are laid out in the model alone.
class NullFrontend : public console::Frontend {
 public:
  int waitForKey(const console::Screen &) override { return '0'; }
  void finish(const console::Screen &) override {}
};

const char *kindName(Kind kind) {
  return kind == Kind::kAscii ? "ascii" : kind == Kind::kUtf8 ? "utf8" : "empty-lines";
}

std::string content(Kind kind) {
  if (kind == Kind::kAscii) return largest::file(largest::Encoding::kAscii);
  if (kind == Kind::kUtf8) return largest::file(largest::Encoding::kUtf8);
  std::string text =
      "Nord;S\xc3\xbc"
      "d\n" +
      std::string(50 << 20, '\n');
  for (int q = 0; q < 20; ++q)
    text += "?Frage " + std::to_string(q) +
            "\n!Ja\nNord\n!Nein\nS\xc3\xbc"
            "d\n\n";
  return text;
}

// The two files, written once into a folder that goes at exit, and the keys of a run that
// answers 500 questions and of one that ends at once.
class Files {
 public:
  Files() {
    std::string pattern = (std::filesystem::temp_directory_path() / "typwahl-bench-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern;
    for (Kind kind : kKinds) {
      std::string path = folder_ + "/" + kindName(kind) + ".dat";
      std::ofstream(path, std::ios::binary) << content(kind);
      paths_[static_cast<int>(kind)] = path;
    }
    std::ofstream(keys(kAnswers), std::ios::binary) << std::string(kAnswers, '1');
    std::ofstream(keys(0), std::ios::binary) << "0";
  }
  ~Files() { std::filesystem::remove_all(folder_); }
  const char *path(Kind kind) const { return paths_[static_cast<int>(kind)].c_str(); }
  std::string keys(int answers) const { return folder_ + "/keys-" + std::to_string(answers); }
  // Where the output of such a run is kept, for cat to write it again.
  std::string output(Kind kind, int answers) const {
    return folder_ + "/out-" + kindName(kind) + "-" + std::to_string(answers);
  }

  static constexpr int kAnswers = 500;

 private:
  std::string folder_;
  std::string paths_[3];
};

const Files &files() {
  static Files instance;
  return instance;
}

Tquestionfile *openChecked(benchmark::State &state, const char *path) {
  Tquestionfile *dat = openquestionfile(path);
  if (dat == nullptr || openfailed(dat) || readresult(dat).what == kRefused) {
    state.SkipWithError("the largest file is refused");
    closequestionfile(dat);
    return nullptr;
  }
  return dat;
}

void wholeFileRead(benchmark::State &state, Kind kind) {
  const char *path = files().path(kind);
  struct stat info;
  stat(path, &info);
  std::vector<char> buffer(info.st_size);
  for (auto _ : state) {
    int fd = open(path, O_RDONLY);
    size_t total = 0;
    ssize_t got;
    while ((got = read(fd, buffer.data() + total, buffer.size() - total)) > 0) total += got;
    close(fd);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * info.st_size);
}

void startUp(benchmark::State &state, Kind kind) {
  const char *path = files().path(kind);
  for (auto _ : state) {
    resetrun();
    Tquestionfile *dat = openChecked(state, path);
    if (dat == nullptr) break;
    readclasses(dat, liste);
    setQNR(dat);
    closequestionfile(dat);
  }
}

// Which questions are still open: in a late round the last ten, or ten spread over the file,
// 490 having been asked; in the first round all.
enum class Open { kLastTen, kSpread, kAll };

void round(benchmark::State &state, Kind kind, Open open) {
  // Static: the front end must outlive every later reading of a file, which looks through it
  // for caught signals.
  static NullFrontend nowhere;
  console::attach(&nowhere);
  resetrun();
  Tquestionfile *dat = openChecked(state, files().path(kind));
  if (dat == nullptr) return;
  readclasses(dat, liste);
  setQNR(dat);
  readclock = [] { return time_t{1}; };
  randomize();
  int asked[kMaxQuestions] = {};
  int answered = 0;
  for (int q = 0; q < QNR && open != Open::kAll; ++q) {
    int stride = QNR / 10;
    asked[q] = open == Open::kLastTen ? q < QNR - 10 : q % stride != stride - 1;
    answered += asked[q];
  }
  Tresult before;
  std::memcpy(before, liste, sizeof liste);
  for (auto _ : state) {
    std::memcpy(fragen, asked, sizeof fragen);
    std::memcpy(liste, before, sizeof liste);
    NROQ = static_cast<int16_t>(answered);
    ENDE = 0;
    Tquestion q = selectrandomq(dat);
    if (ENDE) {
      state.SkipWithError("no question left");
      break;
    }
    useanswer(q, 0);
    ++NROQ;
    sortresults(liste);
    showresults(liste);
    benchmark::DoNotOptimize(console::screen().cell(1, 25));
  }
  closequestionfile(dat);
}

// Runs `argv` with standard input from `input` and standard output into a pipe that is read
// to its end, as a script reading the frames would; returns the bytes, or stops the benchmark.
std::string runProcess(benchmark::State &state, const std::vector<std::string> &argv,
                       const std::string &input) {
  int out[2];
  if (pipe(out) != 0) std::abort();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  std::vector<char *> args;
  for (const std::string &arg : argv) args.push_back(const_cast<char *>(arg.c_str()));
  args.push_back(nullptr);
  pid_t child;
  int spawned = posix_spawn(&child, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string bytes;
  static char block[1 << 16];
  for (ssize_t got; (got = read(out[0], block, sizeof block)) != 0;) {
    if (got > 0) bytes.append(block, got);
    if (got < 0 && errno != EINTR) break;
  }
  close(out[0]);
  int status = 0;
  if (spawned != 0 || waitpid(child, &status, 0) != child || status != 0) {
    state.SkipWithError(("could not run " + argv[0]).c_str());
  }
  return bytes;
}

// The program in plain mode on the largest file, answering `answers` questions (0: the key 0
// at the first); its output is kept for cat.
void playProcess(benchmark::State &state, Kind kind, int answers) {
  std::vector<std::string> argv = {TYPWAHL_BINARY, files().path(kind)};
  std::string bytes;
  for (auto _ : state) bytes = runProcess(state, argv, files().keys(answers));
  std::ofstream(files().output(kind, answers), std::ios::binary) << bytes;
}

// cat writing the bytes of such a run; measured after it.
void catProcess(benchmark::State &state, Kind kind, int answers) {
  std::vector<std::string> argv = {"/bin/cat"};
  for (auto _ : state) runProcess(state, argv, files().output(kind, answers));
}

// The authors' check of the same file, its findings written nowhere: its goals are set against
// the start-up on the same file in the same run.
void check(benchmark::State &state, Kind kind) {
  FILE *nowhere = std::fopen("/dev/null", "w");
  for (auto _ : state) {
    benchmark::DoNotOptimize(checkquizzes({files().path(kind)}, Tcheckoptions(), nowhere));
  }
  std::fclose(nowhere);
}

// A 4 GiB sparse file of one class line and one line of zero bytes: the quiz refuses it at its
// first fault, the check must read to its end, which the holes make cheap.
const char *sparsePath() {
  static const std::string path = [] {
    std::string name = std::string(files().path(Kind::kAscii)) + ".sparse";
    std::ofstream(name, std::ios::binary) << "Nord;Ost\n";
    if (truncate(name.c_str(), off_t{4} << 30) != 0) std::abort();
    return name;
  }();
  return path.c_str();
}

void checkSparse(benchmark::State &state) {
  FILE *nowhere = std::fopen("/dev/null", "w");
  for (auto _ : state) {
    benchmark::DoNotOptimize(checkquizzes({sparsePath()}, Tcheckoptions(), nowhere));
  }
  std::fclose(nowhere);
  unlink(sparsePath());
}

// The parts of the start-up, each alone: the one pass (opening the file), and what follows it.
void scanOnly(benchmark::State &state, Kind kind) {
  for (auto _ : state) closequestionfile(openquestionfile(files().path(kind)));
}

void loadOnly(benchmark::State &state, Kind kind) {
  Tquestionfile *dat = openChecked(state, files().path(kind));
  if (dat == nullptr) return;
  for (auto _ : state) {
    resetrun();
    readclasses(dat, liste);
    setQNR(dat);
  }
  closequestionfile(dat);
}

// The line reader alone, as the authors' check reads it: the whole file as the line rules give
// it.
void linesOnly(benchmark::State &state, Kind kind) {
  Tquestionfile *file = openquestionfile(files().path(kind));
  const bool utf8 = readasutf8(file);
  static char line[kLineBuffer];
  for (auto _ : state) {
    const int fd = open(files().path(kind), O_RDONLY | O_CLOEXEC);
    auto reader = std::make_unique<Tblocklines>(fd, utf8);
    while (reader->next(line) >= 0) {
    }
    close(fd);
    benchmark::ClobberMemory();
  }
  closequestionfile(file);
}

// Prints, after the table, each measurement as a multiple of the whole-file read.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

  void ReportRuns(const std::vector<Run> &runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
      bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      if (run.error_occurred) continue;
      std::string name = run.run_name.function_name;
      if (median || !medianSeen_[name]) times_[name] = run.GetAdjustedRealTime();
      medianSeen_[name] = medianSeen_[name] || median;
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf(
        "\nAs multiples of the whole-file read (goals: start-up <= 5 in ASCII, <= 8 in UTF-8,"
        " <= 20 on empty lines; a round <= 0.1, and <= 10 ms on empty lines):\n");
    for (const auto &[name, time] : times_) {
      if (name.rfind("Process/", 0) == 0 || name.rfind('/') == std::string::npos) continue;
      std::string encoding = name.substr(name.rfind('/') + 1);
      auto yardstick = times_.find("WholeFileRead/" + encoding);
      if (yardstick == times_.end() || name == yardstick->first) continue;
      std::printf("  %-40s %7.3f  (%.3f ms)\n", name.c_str(), time / yardstick->second,
                  time / 1000);
    }
    std::printf(
        "\nA round of the whole process in plain mode, (500 answers - ending at once) / 500"
        " (goals: <= 8 us in ASCII, <= 10 us in UTF-8, or <= 10 times cat of the same bytes):\n");
    for (const char *encoding : {"ascii", "utf8"}) {
      double program = perRound("play", encoding);
      double cat = perRound("cat", encoding);
      if (program < 0 || cat <= 0) continue;
      std::printf("  %-40s %7.2f us  %6.1f times cat (%.2f us)\n",
                  ("Process/round/" + std::string(encoding)).c_str(), program, program / cat, cat);
    }
    std::printf(
        "\nThe authors' check as a multiple of the start-up on the same file (goals: <= 3 on "
        "empty lines, <= 10 on the largest files; the sparse file <= 1000 ms):\n");
    for (const auto &[name, time] : times_) {
      if (name.compare(0, 6, "Check/") != 0) continue;
      auto startup = times_.find("StartUp/" + name.substr(6));
      if (startup == times_.end()) continue;
      std::printf("  %-40s %7.3f  (%.3f ms)\n", name.c_str(), time / startup->second, time / 1000);
    }
    auto sparse = times_.find("CheckSparse4GiB");
    if (sparse != times_.end()) {
      std::printf("  %-40s          (%.3f ms)\n", sparse->first.c_str(), sparse->second);
    }
  }

 private:
  // (the run with 500 answers - the run that ends at once) / 500, in microseconds; -1 without
  // both.
  double perRound(const std::string &what, const std::string &encoding) const {
    auto many =
        times_.find("Process/" + what + "-" + std::to_string(Files::kAnswers) + "/" + encoding);
    auto none = times_.find("Process/" + what + "-0/" + encoding);
    if (many == times_.end() || none == times_.end()) return -1;
    return (many->second - none->second) / Files::kAnswers;
  }

  std::map<std::string, double> times_;
  std::map<std::string, bool> medianSeen_;
};

}  // namespace

int main(int argc, char **argv) {
  for (Kind kind : kKinds) {
    std::string suffix = std::string("/") + kindName(kind);
    auto add = [&](const std::string &name, auto function, auto... extra) {
      benchmark::RegisterBenchmark((name + suffix).c_str(), function, kind, extra...)
          ->Unit(benchmark::kMicrosecond)
          ->UseRealTime();
    };
    add("WholeFileRead", wholeFileRead);
    add("StartUp", startUp);
    add("Check", check);
    add("Round/first", round, Open::kAll);
    add("Round/last-ten-open", round, Open::kLastTen);
    add("Round/ten-open-spread", round, Open::kSpread);
    add("Part/openquestionfile", scanOnly);
    add("Part/readclasses+setQNR", loadOnly);
    add("Part/lines", linesOnly);
    if (kind == Kind::kEmptyLines) continue;
    // Each cat after the play whose output it writes again.
    for (int answers : {Files::kAnswers, 0}) {
      std::string count = std::to_string(answers);
      add("Process/play-" + count, playProcess, answers);
      add("Process/cat-" + count, catProcess, answers);
    }
  }
  benchmark::RegisterBenchmark("CheckSparse4GiB", checkSparse)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(3);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
