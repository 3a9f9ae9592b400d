// SPDX-License-Identifier: MIT
// The folder in which an input's typwahl.dat is written and played. The fuzzer's own paths
// (corpus, artifacts) are relative to the folder it started in, so the scratch folder is the
// current one only while an input runs; a crash inside a run writes its artifact there unless
// -artifact_prefix is an absolute path.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzzinput {

class InputFolder {
 public:
  InputFolder() {
    const char *tmp = std::getenv("TMPDIR");
    path_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/typwahl-fuzz-XXXXXX";
    if (mkdtemp(path_.data()) == nullptr) fail("no scratch folder");
    home_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    scratch_ = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (home_ < 0 || scratch_ < 0) fail("cannot open the folders");
  }
  ~InputFolder() {
    unlinkat(scratch_, "typwahl.dat", 0);
    rmdir(path_.c_str());
  }

  // Writes the question file and makes the scratch folder current.
  void enter(std::string_view file) const {
    if (fchdir(scratch_) != 0) fail("cannot enter the scratch folder");
    int fd = open("typwahl.dat", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size())) {
      fail("cannot write typwahl.dat");
    }
    close(fd);
  }
  void leave() const {
    if (fchdir(home_) != 0) fail("cannot go back to the starting folder");
  }

  // Whether any descriptor of the process still refers to the question file. Descriptors are
  // looked at by what they name, since the fuzzer itself opens and closes files between inputs.
  bool fileStillOpen() const {
    std::string file = path_ + "/typwahl.dat";
    DIR *descriptors = opendir("/proc/self/fd");
    if (descriptors == nullptr) return false;
    bool open = false;
    char target[4096];
    while (dirent *entry = readdir(descriptors)) {
      std::string link = std::string("/proc/self/fd/") + entry->d_name;
      ssize_t length = readlink(link.c_str(), target, sizeof target);
      if (length > 0 && file.compare(0, std::string::npos, target, length) == 0) open = true;
    }
    closedir(descriptors);
    return open;
  }

 private:
  [[noreturn]] static void fail(const char *what) {
    std::perror(what);
    std::abort();
  }

  std::string path_;
  int home_ = -1;
  int scratch_ = -1;
};

// The one scratch folder of the process: a new one per input would cost more than the run.
inline InputFolder &scratchFolder() {
  static InputFolder folder;
  return folder;
}

// Stops the fuzzer on a broken expectation, so that it keeps the input.
[[noreturn]] inline void fault(const char *target, const char *what) {
  std::fprintf(stderr, "%s: %s\n", target, what);
  std::abort();
}

}  // namespace fuzzinput
