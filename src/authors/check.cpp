// SPDX-License-Identifier: MIT
// The authors' check behind `typwahl --check`: each file opened once, read through the
// program's own line reader and line rules, judged by the check's rules, and reported.
#include "src/authors/check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/authors/blocklines.h"
#include "src/authors/bytes.h"
#include "src/authors/faults.h"
#include "src/authors/findings.h"
#include "src/authors/quiz.h"
#include "src/authors/report.h"
#include "src/authors/rules.h"
#include "src/questionfile/linerules.h"
#include "src/questionfile/questionfile.h"
#include "text/output.h"
#include "text/reasons.h"

namespace authors {
namespace {

// The German reason for a file that cannot be opened: the program's own words where they say
// it all, else that it cannot be read.
std::string whynot(int error) {
  const bool said = error == ENOENT || error == EACCES || error == EPERM;
  return said ? console::reasonof(error) : "nicht lesbar";
}

// A descriptor of what comes on standard input, read from its start: the input itself when it
// is a plain file there, else a copy of it in an unnamed file. -1 with errno on failure.
int standardinput() {
  struct stat status;
  if (fstat(STDIN_FILENO, &status) == 0 && S_ISREG(status.st_mode) &&
      lseek(STDIN_FILENO, 0, SEEK_CUR) == 0) {
    return fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
  }
  FILE *copy = std::tmpfile();
  if (copy == nullptr) return -1;
  int fd = fcntl(fileno(copy), F_DUPFD_CLOEXEC, 3);
  std::fclose(copy);
  if (fd < 0) return -1;
  static char buffer[kTextChunk];
  for (;;) {
    ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      close(fd);
      errno = error;
      return -1;
    }
    if (got == 0) break;
    for (ssize_t put = 0; put < got;) {
      ssize_t wrote = write(fd, buffer + put, static_cast<size_t>(got - put));
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote < 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
      }
      put += wrote;
    }
  }
  return fd;
}

// What the check of one file found, or why it could not be read through.
Report checkone(const char *name, const Tcheckoptions &options) {
  Report report;
  report.name = name;
  Findings &findings = report.findings;
  findings.quiet = options.quiet;
  auto failed = [&](const std::string &why) {
    findings = Findings();  // a file that could not be read through is judged by that alone
    findings.fault(0, why);
    report.status = kCheckFaults;
    report.questions = report.classes = 0;
    return report;
  };
  const bool input = std::strcmp(name, kStandardInput) == 0;
  // Not waiting for a writer, should the name be a pipe.
  int fd = input ? standardinput() : open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return failed(whynot(errno));
  struct stat status;
  Tidentity opened;
  if (!identify(fd, opened)) {
    const bool folder = fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
    close(fd);
    return failed(folder ? kIsAFolder : kNotAPlainFile);
  }
  // The stream takes one descriptor; the bytes are read through its duplicate, which shares
  // the one open file.
  const int bytesfd = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  Tquestionfile *dat = bytesfd < 0 ? nullptr : openquestionfilefd(fd);
  const std::string changed = std::string(name) +
                              " wurde w\xC3\xA4hrend der Pr\xC3\xBC"
                              "fung ver\xC3\xA4ndert";
  if (dat == nullptr) {
    Tidentity now;
    const bool same = bytesfd >= 0 && identify(bytesfd, now) && sameidentity(opened, now);
    if (bytesfd >= 0) close(bytesfd);
    if (bytesfd < 0) close(fd);
    return failed(same ? "nicht lesbar" : changed);
  }
  Quiz quiz;
  Rules rules(findings);
  quiz.listener = &rules;
  RecentLines recent;
  FaultContext faults{&findings, &recent};
  Tfilecheck startup;
  startup.report = addfault;
  startup.context = &faults;
  const bool utf8 = readasutf8(dat);
  // Its buffer is large: kept off the stack.
  auto reader = std::make_unique<Tblocklines>(bytesfd, utf8);
  bool read = readlines(*reader, quiz, startup, recent);
  reader.reset();
  if (read) {
    findings.endsilencers();
    rules.checkfile(quiz);
    std::vector<long> shown = {1};
    for (const Question &question : quiz.questions) {
      shown.push_back(question.line);
      for (const Answer &answer : question.slots) {
        if (answer.line) shown.push_back(answer.line);
      }
    }
    // Nearly in order already: a question can stand where the block above has its class line.
    std::sort(shown.begin(), shown.end());
    shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    read = checkbytes(bytesfd, utf8, shown, findings);
  }
  const Tfilestate state = filestate(dat);
  close(bytesfd);
  closequestionfile(dat);
  if (state == kFileChanged) return failed(changed);
  if (!read || state != kFileUnchanged) return failed("nicht lesbar");
  findings.keepfirst();
  rules.notefile(quiz);
  report.questions = static_cast<long>(quiz.questions.size());
  report.classes = static_cast<long>(quiz.classes.size());
  report.status = findings.count(kFehler) > 0    ? kCheckFaults
                  : findings.count(kWarnung) > 0 ? kCheckWarnings
                                                 : kCheckClean;
  return report;
}

}  // namespace
}  // namespace authors

namespace {

int worse(int a, int b) {
  auto rank = [](int status) {
    return status == kCheckFaults ? 2 : status == kCheckWarnings ? 1 : 0;
  };
  return rank(a) >= rank(b) ? a : b;
}

void put(FILE *out, const std::string &text) {
  if (std::fputs(text.c_str(), out) == EOF) console::outputFailed(stderr, errno);
}

}  // namespace

int checkquizzes(const std::vector<const char *> &names, const Tcheckoptions &options, FILE *out) {
  int status = kCheckClean;
  if (options.json) put(out, "{\"files\":[\n");
  for (size_t i = 0; i < names.size(); ++i) {
    const authors::Report report = authors::checkone(names[i], options);
    status = worse(status, report.status);
    if (options.json) {
      put(out, (i ? ",\n" : "") + authors::jsonreport(report));
    } else {
      authors::writetext(out, report);
    }
  }
  if (options.json) put(out, "\n],\"status\":" + std::to_string(status) + "}\n");
  return status;
}
