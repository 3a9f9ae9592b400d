// Start-up and one round late in a run, on the largest legal file, each against one plain read
// of the whole file into memory as the yardstick. The goals: a round costs no more than the
// read, the start-up no more than three reads. The parts of the start-up are measured as well,
// to show where its time goes. After the runs the ratios are printed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/largest.h"
#include "console/console.h"
#include "src/check.h"
#include "src/questions.h"
#include "src/scoring.h"
#include "src/screens.h"
#include "src/textmode.h"
#include "src/typwahl.h"

namespace {

using largest::Encoding;

const char *encodingName(Encoding encoding) {
  return encoding == Encoding::kAscii ? "ascii" : "utf8";
}

// The two files, written once into a folder that goes at exit.
class Files {
 public:
  Files() {
    std::string pattern = (std::filesystem::temp_directory_path() / "typwahl-bench-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern;
    for (Encoding encoding : {Encoding::kAscii, Encoding::kUtf8}) {
      std::string path = folder_ + "/" + encodingName(encoding) + ".dat";
      std::ofstream(path, std::ios::binary) << largest::file(encoding);
      paths_[static_cast<int>(encoding)] = path;
    }
  }
  ~Files() { std::filesystem::remove_all(folder_); }
  const char *path(Encoding encoding) const { return paths_[static_cast<int>(encoding)].c_str(); }

 private:
  std::string folder_;
  std::string paths_[2];
};

const Files &files() {
  static Files instance;
  return instance;
}

// Holds the screen model's output nowhere; no key is asked for.
class NoFrontend : public console::Frontend {
 public:
  int waitForKey(const console::Screen &) override { return '0'; }
  void finish(const console::Screen &) override {}
};

FILE *openChecked(benchmark::State &state, const char *path) {
  FILE *dat = opentextmode(path);
  char message[kMessageSize];
  if (dat == nullptr || !checkfile(dat, message)) {
    state.SkipWithError("the largest file is refused");
    if (dat) std::fclose(dat);
    return nullptr;
  }
  return dat;
}

void wholeFileRead(benchmark::State &state, Encoding encoding) {
  const char *path = files().path(encoding);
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

void startUp(benchmark::State &state, Encoding encoding) {
  const char *path = files().path(encoding);
  for (auto _ : state) {
    resetrun();
    FILE *dat = openChecked(state, path);
    if (dat == nullptr) break;
    readclasses(dat, liste);
    setQNR(dat);
    std::fclose(dat);
  }
}

// Which ten of the 500 questions are still open, 490 having been asked.
enum class Open { kLastTen, kSpread };

void lateRound(benchmark::State &state, Encoding encoding, Open open) {
  NoFrontend frontend;
  console::attach(&frontend);
  resetrun();
  FILE *dat = openChecked(state, files().path(encoding));
  if (dat == nullptr) return;
  readclasses(dat, liste);
  setQNR(dat);
  readclock = [] { return time_t{1}; };
  randomize();
  int asked[kMaxQuestions];
  for (int q = 0; q < kMaxQuestions; ++q) {
    asked[q] = open == Open::kLastTen ? q < 490 : q % 50 != 49;
  }
  Tresult before;
  std::memcpy(before, liste, sizeof liste);
  for (auto _ : state) {
    std::memcpy(fragen, asked, sizeof fragen);
    std::memcpy(liste, before, sizeof liste);
    NROQ = 490;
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
  std::fclose(dat);
}

// The parts of the start-up, each alone.
void scanOnly(benchmark::State &state, Encoding encoding) {
  for (auto _ : state) std::fclose(opentextmode(files().path(encoding)));
}

void checkOnly(benchmark::State &state, Encoding encoding) {
  FILE *dat = opentextmode(files().path(encoding));
  char message[kMessageSize];
  for (auto _ : state) benchmark::DoNotOptimize(checkfile(dat, message));
  std::fclose(dat);
}

void setQNROnly(benchmark::State &state, Encoding encoding) {
  FILE *dat = opentextmode(files().path(encoding));
  for (auto _ : state) {
    QNR = 0;
    setQNR(dat);
  }
  std::fclose(dat);
}

// The text-mode stream alone, read in large blocks: what the line reader cannot go below.
void streamOnly(benchmark::State &state, Encoding encoding) {
  FILE *dat = opentextmode(files().path(encoding));
  static char block[1 << 16];
  for (auto _ : state) {
    std::rewind(dat);
    while (std::fread(block, 1, sizeof block, dat) == sizeof block) {
    }
    benchmark::ClobberMemory();
  }
  std::fclose(dat);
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
    std::printf("\nAs multiples of the whole-file read (goals: round <= 1, start-up <= 3):\n");
    for (const auto &[name, time] : times_) {
      std::string encoding = name.substr(name.rfind('/') + 1);
      auto yardstick = times_.find("WholeFileRead/" + encoding);
      if (yardstick == times_.end() || name == yardstick->first) continue;
      std::printf("  %-36s %6.2f\n", name.c_str(), time / yardstick->second);
    }
  }

 private:
  std::map<std::string, double> times_;
  std::map<std::string, bool> medianSeen_;
};

}  // namespace

int main(int argc, char **argv) {
  for (Encoding encoding : {Encoding::kAscii, Encoding::kUtf8}) {
    std::string suffix = std::string("/") + encodingName(encoding);
    auto add = [&](const std::string &name, auto function, auto... extra) {
      benchmark::RegisterBenchmark((name + suffix).c_str(), function, encoding, extra...)
          ->Unit(benchmark::kMicrosecond)
          ->UseRealTime();
    };
    add("WholeFileRead", wholeFileRead);
    add("StartUp", startUp);
    add("LateRound/last-ten-open", lateRound, Open::kLastTen);
    add("LateRound/ten-open-spread", lateRound, Open::kSpread);
    add("Part/opentextmode", scanOnly);
    add("Part/checkfile", checkOnly);
    add("Part/setQNR", setQNROnly);
    add("Part/stream-in-blocks", streamOnly);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
