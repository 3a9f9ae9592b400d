// SPDX-License-Identifier: MIT
// The budgets a player or an author can notice, held on the whole process and measured as
// ratios in one run:
//   - the start-up on the sample quiz (plain mode, ending at once at the end of input) at most
//     1.3 times a program on the same stack (floor_same_stack) and at most 3 times a static
//     program (floor_static), each reading the same file once;
//   - the start-up on the largest legal files, ASCII and UTF-8, at most 25 times the static
//     program reading that file;
//   - a round, in plain and in line mode, at most a tenth of the start-up on the sample quiz:
//     (a run answering every question - a run ending at once on the same file) / questions;
//   - the authors' check of the largest legal files at most 10 times the start-up on them;
//   - the peak memory of the process below 8 MB in plain mode, line mode and the check;
//   - and, counted by the kernel, the bytes read: the start-up reads a file once (the largest
//     files, and a small quiz behind many empty lines), and a round reads a hundredth of the
//     largest files at most, never the whole file again.
// Times are by the wall clock, from just before the child's exec to its reaping, with the
// output going to /dev/null: the fork is the caller's cost, and counting it would bring every
// ratio closer to 1. The machine may be shared and noisy, so every command runs once in each of
// many rounds, forward and backward in turn, each ratio is formed within one round, and the median
// over the rounds is held against its budget. The first round is not counted: it warms the caches
// and proves that each command did what it is timed for. Prints every figure, its budget and
// whether it holds; the status is 0 when all hold, 1 when one fails, 2 when the runs could not
// be made.
//   startup_bench [--program TYPWAHL] [--runs N]
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "bench/largest.h"

namespace {

// What one run of a command cost: wall-clock seconds from just before exec to the reaping, the
// child's user and system seconds, its peak resident memory, the bytes it read, and how it
// ended.
struct Cost {
  double wall = 0;
  double cpu = 0;
  long peakKib = 0;
  double bytesRead = 0;
  int status = -1;
};

double now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double seconds(const timeval &t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

// The bytes this process and its reaped children have read, as the kernel counts them: a
// child's count is added to its parent's when it is reaped. -1 where the kernel does not tell.
double bytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string field;
  double bytes = 0;
  while (io >> field >> bytes) {
    if (field == "rchar:") return bytes;
  }
  return -1;
}

// Runs `argv` with standard input from `input` and standard output and error into `output`.
// A real fork, not posix_spawn: a child that shares its parent's memory until exec inherits
// the parent's peak as its own, while a forked one starts from the few pages it copies. The
// child notes the time just before exec, so that the fork is not counted.
Cost run(const std::vector<std::string> &argv, const std::string &input,
         const std::string &output) {
  static void *shared =
      mmap(nullptr, sizeof(double), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) std::abort();
  double *execAt = static_cast<double *>(shared);
  std::vector<char *> args;
  for (const std::string &arg : argv) args.push_back(const_cast<char *>(arg.c_str()));
  args.push_back(nullptr);
  std::fflush(stdout);
  const double readBefore = bytesReadSoFar();
  pid_t child = fork();
  if (child == 0) {
    int in = open(input.c_str(), O_RDONLY);
    int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0 ||
        dup2(out, STDERR_FILENO) < 0) {
      _exit(127);
    }
    close(in);
    close(out);
    *execAt = now();
    execv(args[0], args.data());
    _exit(127);
  }
  Cost cost;
  int status = 0;
  rusage usage;
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return cost;
  cost.wall = now() - *execAt;
  cost.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  cost.peakKib = usage.ru_maxrss;
  cost.bytesRead = bytesReadSoFar() - readBefore;
  cost.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return cost;
}

std::string readAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The questions of a question file: its lines that begin with '?'.
int questionsIn(const std::string &text) {
  int count = text.compare(0, 1, "?") == 0;
  for (size_t at = text.find("\n?"); at != std::string::npos; at = text.find("\n?", at + 1)) {
    ++count;
  }
  return count;
}

// A small quiz behind 8 MiB of empty lines after its class line: a start-up that read the
// empty lines once for the class line and again for the class list would read it twice.
std::string quizBehindEmptyLines() {
  std::string text =
      "Nord;S\xc3\xbc"
      "d\n" +
      std::string(8 << 20, '\n');
  for (int q = 1; q <= 20; ++q) {
    text += "?Frage " + std::to_string(q) +
            "\n!Ja\nNord\n!Nein\nS\xc3\xbc"
            "d\n\n";
  }
  return text;
}

// The files measured, in a folder that goes at exit: a copy of the sample quiz, the largest
// legal files, the quiz behind empty lines, the keys of a run that answers every question, and
// empty input.
struct Files {
  Files() {
    std::string pattern = std::filesystem::temp_directory_path() / "typwahl-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    folder = pattern;
    std::filesystem::copy_file(TYPWAHL_SAMPLE, sample());
    // The large texts live only while they are written: a forked child copies its parent's
    // pages, and would carry them in its peak memory.
    std::ofstream(ascii(), std::ios::binary) << largest::file(largest::Encoding::kAscii);
    std::ofstream(utf8(), std::ios::binary) << largest::file(largest::Encoding::kUtf8);
    std::ofstream(emptyLines(), std::ios::binary) << quizBehindEmptyLines();
    std::ofstream(answers(), std::ios::binary) << std::string(1000, '1');
    std::ofstream(empty(), std::ios::binary);
  }
  ~Files() { std::filesystem::remove_all(folder); }
  std::string sample() const { return folder + "/sample.dat"; }
  std::string ascii() const { return folder + "/largest-ascii.dat"; }
  std::string utf8() const { return folder + "/largest-utf8.dat"; }
  std::string emptyLines() const { return folder + "/empty-lines.dat"; }
  std::string answers() const { return folder + "/answers"; }
  std::string empty() const { return folder + "/empty"; }
  std::string output() const { return folder + "/output"; }

  std::string folder;
};

// The modes whose peak memory is held; a reference program has none.
enum class Mode { kReference, kPlain, kLines, kCheck };

// A command timed: what it runs on which input, and what its output must show for its time to
// mean what the figures take it for.
struct Command {
  std::string name;
  Mode mode;
  std::vector<std::string> argv;
  std::string input;
  std::function<bool(int status, const std::string &output)> didItsWork;
};

size_t count(const std::string &text, const std::string &what) {
  size_t found = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++found;
  }
  return found;
}

// What runs on a file besides the program ending at once in plain mode.
struct Runs {
  bool floorStatic, floorSameStack, rounds, check;
};

// The commands on one question file, by their place in the plan.
struct Subject {
  std::string name;
  int questions = 0;
  double size = 0;
  size_t floorStatic = 0, floorSameStack = 0, plainEnd = 0, plainAll = 0, linesEnd = 0,
         linesAll = 0, check = 0;
};

class Plan {
 public:
  Plan(const std::string &program, const Files &files) : program_(program), files_(files) {
    sample = subject("sample quiz", files.sample(), {true, true, true, false});
    ascii = subject("largest ASCII", files.ascii(), {true, false, true, true});
    utf8 = subject("largest UTF-8", files.utf8(), {true, false, true, true});
    emptyLines = subject("empty lines", files.emptyLines(), {false, false, false, false});
  }

  Subject sample, ascii, utf8, emptyLines;
  std::vector<Command> commands;

 private:
  size_t add(Command command) {
    commands.push_back(std::move(command));
    return commands.size() - 1;
  }

  Subject subject(const std::string &name, const std::string &path, Runs runs) {
    Subject s;
    s.name = name;
    const std::string text = readAll(path);
    s.questions = questionsIn(text);
    s.size = static_cast<double>(text.size());
    const std::string n = std::to_string(s.questions);
    auto exited0 = [](int status, const std::string &) { return status == 0; };
    // Ending at once shows the first question and the last screen; answering all, one screen
    // more for each answer.
    auto screens = [](size_t expected) {
      return [expected](int status, const std::string &output) {
        return status == 0 && count(output, "\f") == expected;
      };
    };
    auto result = [](const std::string &line) {
      return [line](int status, const std::string &output) {
        return status == 0 && count(output, line) == 1;
      };
    };
    const std::string none = files_.empty(), keys = files_.answers();
    const std::vector<std::string> plain = {program_, path}, lines = {program_, "--lines", path};
    if (runs.floorStatic) {
      s.floorStatic = add({"static program, " + name,
                           Mode::kReference,
                           {TYPWAHL_FLOOR_STATIC, path},
                           none,
                           exited0});
    }
    if (runs.floorSameStack) {
      s.floorSameStack = add({"same-stack program, " + name,
                              Mode::kReference,
                              {TYPWAHL_FLOOR_SAME_STACK, path},
                              none,
                              exited0});
    }
    s.plainEnd = add({"plain, ends at once, " + name, Mode::kPlain, plain, none, screens(2)});
    if (runs.rounds) {
      s.plainAll =
          add({"plain, answers all, " + name, Mode::kPlain, plain, keys, screens(s.questions + 1)});
      s.linesEnd = add({"lines, ends at once, " + name, Mode::kLines, lines, none,
                        result("Ergebnis nach 0 von " + n + " Fragen:")});
      s.linesAll = add({"lines, answers all, " + name, Mode::kLines, lines, keys,
                        result("Ergebnis nach " + n + " von " + n + " Fragen:")});
    }
    if (runs.check) {
      // The largest files are legal: the check reads them to the end and finds no Fehler.
      s.check = add({"--check, " + name,
                     Mode::kCheck,
                     {program_, "--check", path},
                     none,
                     [n](int status, const std::string &output) {
                       return (status == 0 || status == 3) && count(output, ": 0 Fehler, ") == 1 &&
                              count(output, " " + n + " Fragen, ") == 1;
                     }});
    }
    return s;
  }

  const std::string program_;
  const Files &files_;
};

// One counted round: each command's cost.
using Round = std::vector<Cost>;

// A budget: a figure computed within one round, and its bound.
struct Budget {
  std::string what;
  std::function<double(const Round &)> figure;
  double bound;
};

std::vector<Budget> budgets(const Plan &plan) {
  auto wall = [](size_t command) { return [command](const Round &r) { return r[command].wall; }; };
  std::vector<Budget> all;
  auto ratio = [&](const std::string &what, size_t a, size_t b, double bound) {
    all.push_back({what, [a, b](const Round &r) { return r[a].wall / r[b].wall; }, bound});
  };
  const Subject &sample = plan.sample;
  ratio("start-up, sample quiz / same-stack program", sample.plainEnd, sample.floorSameStack, 1.3);
  ratio("start-up, sample quiz / static program", sample.plainEnd, sample.floorStatic, 3);
  for (const Subject *s : {&plan.ascii, &plan.utf8}) {
    ratio("start-up, " + s->name + " / static program", s->plainEnd, s->floorStatic, 25);
  }
  auto startUp = wall(sample.plainEnd);
  for (const Subject *s : {&plan.sample, &plan.ascii, &plan.utf8}) {
    for (bool lines : {false, true}) {
      size_t all_ = lines ? s->linesAll : s->plainAll, end = lines ? s->linesEnd : s->plainEnd;
      double questions = s->questions;
      all.push_back(
          {std::string("a round, ") + (lines ? "lines" : "plain") + ", " + s->name +
               " / start-up, sample quiz",
           [=](const Round &r) { return (r[all_].wall - r[end].wall) / questions / startUp(r); },
           0.1});
    }
  }
  for (const Subject *s : {&plan.ascii, &plan.utf8}) {
    ratio("--check, " + s->name + " / start-up, " + s->name, s->check, s->plainEnd, 10);
  }
  // What the stack itself reads (the loader, the locale) and the first question are a few
  // kilobytes: a start-up that read a file once reads little more than its size, one that
  // read part of it again reads far more.
  for (const Subject *s : {&plan.ascii, &plan.utf8, &plan.emptyLines}) {
    const size_t end = s->plainEnd;
    const double size = s->size;
    all.push_back({"bytes read, start-up, " + s->name + " / its size",
                   [=](const Round &r) { return r[end].bytesRead / size; }, 1.05});
  }
  // A round reads its question's block, a fraction of a percent of the largest files.
  for (const Subject *s : {&plan.ascii, &plan.utf8}) {
    for (bool lines : {false, true}) {
      size_t all_ = lines ? s->linesAll : s->plainAll, end = lines ? s->linesEnd : s->plainEnd;
      const double questions = s->questions, size = s->size;
      all.push_back({std::string("bytes read, a round, ") + (lines ? "lines" : "plain") + ", " +
                         s->name + " / its size",
                     [=](const Round &r) {
                       return (r[all_].bytesRead - r[end].bytesRead) / questions / size;
                     },
                     0.01});
    }
  }
  return all;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs every command once, forward or backward. The warm-up round proves each output; every
// later run must end as the warm-up's did.
bool runRound(const Plan &plan, const Files &files, bool backward, const Round *proven,
              Round &round) {
  const size_t n = plan.commands.size();
  round.assign(n, Cost{});
  bool allWorked = true;
  for (size_t i = 0; i < n; ++i) {
    size_t at = backward ? n - 1 - i : i;
    const Command &command = plan.commands[at];
    round[at] = run(command.argv, command.input, proven ? "/dev/null" : files.output());
    bool worked = proven ? round[at].status == (*proven)[at].status
                         : command.didItsWork(round[at].status, readAll(files.output()));
    if (!worked) {
      std::fprintf(stderr, "startup_bench: %s did not do its work (status %d)%s\n%s",
                   command.name.c_str(), round[at].status,
                   proven ? "" : "; its output:", proven ? "" : readAll(files.output()).c_str());
    }
    allWorked = allWorked && worked;
  }
  return allWorked;
}

void printTimes(const Plan &plan, const std::vector<Round> &rounds) {
  std::printf("\nMedian times of the whole process, ms (wall, cpu) and the highest peak, MB:\n");
  for (size_t c = 0; c < plan.commands.size(); ++c) {
    std::vector<double> wall, cpu;
    long peak = 0;
    for (const Round &r : rounds) {
      wall.push_back(r[c].wall);
      cpu.push_back(r[c].cpu);
      peak = std::max(peak, r[c].peakKib);
    }
    std::printf("  %-44s %8.3f %8.3f %6.2f\n", plan.commands[c].name.c_str(), median(wall) * 1e3,
                median(cpu) * 1e3, peak * 1024 / 1e6);
  }
}

// Prints each budget's figure (the median over the rounds, and the middle half of them), and
// says whether all hold.
bool holdBudgets(const Plan &plan, const std::vector<Round> &rounds) {
  bool allHold = true;
  std::printf("\n%-58s %8s %-17s %s\n", "figure (times by the wall clock)", "median", "middle half",
              "budget");
  for (const Budget &budget : budgets(plan)) {
    std::vector<double> values;
    for (const Round &r : rounds) values.push_back(budget.figure(r));
    std::sort(values.begin(), values.end());
    double figure = median(values);
    bool holds = figure <= budget.bound;
    allHold = allHold && holds;
    char middle[32];
    std::snprintf(middle, sizeof middle, "%.4f-%.4f", values[values.size() / 4],
                  values[values.size() * 3 / 4]);
    std::printf("%-58s %8.4f %-17s <= %-5g %s\n", budget.what.c_str(), figure, middle, budget.bound,
                holds ? "holds" : "FAILS");
  }
  // The peak is the highest over every run of a mode; a process cannot show less than the
  // pages it was forked with, which the static program's peak shows.
  constexpr double kPeakBound = 8e6;
  long floorKib = 0;
  std::map<Mode, long> peaks;
  for (size_t c = 0; c < plan.commands.size(); ++c) {
    for (const Round &r : rounds) {
      if (plan.commands[c].argv[0] == TYPWAHL_FLOOR_STATIC)
        floorKib = std::max(floorKib, r[c].peakKib);
      long &peak = peaks[plan.commands[c].mode];
      peak = std::max(peak, r[c].peakKib);
    }
  }
  const std::pair<Mode, const char *> modes[] = {
      {Mode::kPlain, "plain"}, {Mode::kLines, "lines"}, {Mode::kCheck, "--check"}};
  for (const auto &[mode, name] : modes) {
    double bytes = peaks[mode] * 1024.0;
    bool holds = bytes < kPeakBound;
    allHold = allHold && holds;
    std::printf("%-58s %8.2f %-17s  < %-5g %s\n",
                (std::string("peak memory, MB, ") + name + ", highest of every file").c_str(),
                bytes / 1e6, "", kPeakBound / 1e6, holds ? "holds" : "FAILS");
  }
  std::printf("(the measure's floor: the static program's peak, %.2f MB)\n", floorKib * 1024 / 1e6);
  // How much of the start-up the stack takes before the program does anything, not a budget:
  // what is left of the static program's bound once the stack has had its share.
  std::vector<double> stack;
  for (const Round &r : rounds) {
    stack.push_back(r[plan.sample.floorSameStack].wall / r[plan.sample.floorStatic].wall);
  }
  std::printf("(the stack alone: same-stack program / static program, sample quiz, %.4f)\n",
              median(stack));
  return allHold;
}

int usage() {
  std::fprintf(stderr, "usage: startup_bench [--program TYPWAHL] [--runs N]\n");
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  std::string program = TYPWAHL_BINARY;
  int runs = 31;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (i + 1 == argc) return usage();
    if (option == "--program") {
      program = std::filesystem::absolute(argv[++i]);
    } else if (option == "--runs") {
      runs = std::atoi(argv[++i]);
      if (runs < 1) return usage();
    } else {
      return usage();
    }
  }
  // Large blocks straight from the system and back to it, and nothing kept after the set-up:
  // every child is forked with as few pages as can be.
  mallopt(M_MMAP_THRESHOLD, 1 << 16);
  if (bytesReadSoFar() < 0) {
    std::fprintf(stderr, "startup_bench: /proc/self/io does not tell the bytes read\n");
    return 2;
  }
  const Files files;
  const Plan plan(program, files);
  malloc_trim(0);
  const char *lang = std::getenv("LANG"), *all = std::getenv("LC_ALL");
  std::printf("%s: %d rounds of %zu commands after one not counted; LANG=%s LC_ALL=%s\n",
              program.c_str(), runs, plan.commands.size(), lang ? lang : "", all ? all : "");
  Round warmUp;
  if (!runRound(plan, files, false, nullptr, warmUp)) return 2;
  std::vector<Round> rounds(runs);
  for (int i = 0; i < runs; ++i) {
    if (!runRound(plan, files, i % 2 == 1, &warmUp, rounds[i])) return 2;
  }
  printTimes(plan, rounds);
  return holdBudgets(plan, rounds) ? 0 : 1;
}
