// SPDX-License-Identifier: MIT
// The authors' check behind `typwahl --check`: each file opened once, read through the
// program's own line reader and line rules, judged by the check's rules, and reported.
#include "src/authors/check.h"

#include <fcntl.h>
#include <signal.h>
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
#include "src/questionfile/fileidentity.h"
#include "src/questionfile/linerules.h"
#include "src/questionfile/questionfile.h"
#include "text/output.h"
#include "text/reasons.h"

namespace authors {
namespace {

// Why a file could not be checked through: the finding that stands for the whole file.
struct Failure {
  const char *id;
  std::string text;  // UTF-8
};

// A file that cannot be opened or read, in the program's own German: its reason where it says
// it all, else that it cannot be read and why, as play says it.
Failure unreadable(int error) {
  if (error == ENOENT) return {"datei-fehlt", console::reasonOf(error)};
  if (error == EACCES || error == EPERM) return {"keine-leserechte", console::reasonOf(error)};
  return {"nicht-lesbar", std::string("nicht lesbar: ") + console::reasonOf(error)};
}

// A failure to keep standard input in the copy the check reads.
Failure uncopied(int error) {
  return {"nicht-lesbar", std::string("die Standardeingabe kann nicht zwischengespeichert "
                                      "werden: ") +
                              console::reasonOf(error)};
}

// Copies what is left of standard input into `fd`; false on a failure, told in `why`.
bool copyinput(int fd, Failure &why) {
  static char buffer[kTextChunk];
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got == 0) return true;
    if (got < 0) {
      why = unreadable(errno);
      return false;
    }
    for (ssize_t put = 0; put < got;) {
      const ssize_t wrote = write(fd, buffer + put, static_cast<size_t>(got - put));
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote < 0) {
        why = uncopied(errno);
        return false;
      }
      put += wrote;
    }
  }
}

// What comes on standard input as a descriptor that reads it from where it stands: the input
// itself when it is a plain file at its start, else a copy of it in an unnamed file. -1 on a
// failure, told in `why`.
int standardinput(Failure &why) {
  struct stat status;
  if (fstat(STDIN_FILENO, &status) == 0 && S_ISREG(status.st_mode) &&
      lseek(STDIN_FILENO, 0, SEEK_CUR) == 0) {
    const int fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) why = unreadable(errno);
    return fd;
  }
  FILE *copy = std::tmpfile();
  if (copy == nullptr) {
    why = uncopied(errno);
    return -1;
  }
  int fd = fcntl(fileno(copy), F_DUPFD_CLOEXEC, 3);
  if (fd < 0) why = uncopied(errno);
  std::fclose(copy);
  // A copy beyond the limit of a file's size fails with EFBIG instead of ending the process.
  struct sigaction ignore = {}, before;
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &before);
  if (fd >= 0 && !copyinput(fd, why)) {
    close(fd);
    fd = -1;
  }
  sigaction(SIGXFSZ, &before, nullptr);
  return fd;
}

// A file saved as UTF-16, as the Windows editor's "Unicode" saves it: a byte-order mark of
// UTF-16 at its start, or a zero byte in every second place.
bool isutf16(int fd) {
  unsigned char start[512];
  const ssize_t got = readat(fd, start, sizeof start, 0);
  if (got >= 2 &&
      ((start[0] == 0xFF && start[1] == 0xFE) || (start[0] == 0xFE && start[1] == 0xFF)))
    return true;
  const size_t pairs = got < 4 ? 0 : static_cast<size_t>(got) / 2;
  size_t zero[2] = {};
  for (size_t i = 0; i < 2 * pairs; ++i) zero[i % 2] += start[i] == 0;
  return pairs > 0 && ((zero[0] == pairs && zero[1] == 0) || (zero[1] == pairs && zero[0] == 0));
}

constexpr char kUtf16[] =
    "die Datei ist in UTF-16 gespeichert (im Windows-Editor 'Unicode' genannt) und wird so nicht "
    "gelesen: bitte als UTF-8 speichern (im Editor unter 'Speichern unter' die Codierung "
    "'UTF-8' w\xC3\xA4hlen)";

// The lines whose text the quiz shows, and line 1 with the class lines, each in order.
void linesof(const Quiz &quiz, std::vector<long> &shown, std::vector<long> &named) {
  shown = named = {1};
  for (const Question &question : quiz.questions) {
    shown.push_back(question.line);
    for (const Answer &answer : question.slots) {
      if (answer.line) shown.push_back(answer.line);
      if (answer.classLine) named.push_back(answer.classLine);
    }
  }
  // Nearly in order already: a question can stand where the block above has its class line.
  for (std::vector<long> *lines : {&shown, &named}) {
    std::sort(lines->begin(), lines->end());
    lines->erase(std::unique(lines->begin(), lines->end()), lines->end());
  }
}

// Reads the open file through `bytesfd` and judges it; false on a read error.
bool judge(Tquestionfile *dat, int bytesfd, Findings &findings, Quiz &quiz, Rules &rules) {
  FaultContext faults{&findings, {}};
  Tfilecheck startup;
  startup.report = addfault;
  startup.context = &faults;
  const bool utf8 = readasutf8(dat);
  // Its buffer is large: kept off the stack.
  auto reader = std::make_unique<Tblocklines>(bytesfd, utf8);
  if (!readlines(*reader, quiz, rules, startup, faults)) return false;
  reader.reset();
  findings.endsilencers();
  rules.checkfile(quiz);
  std::vector<long> shown, named;
  linesof(quiz, shown, named);
  return checkbytes(bytesfd, utf8, shown, named, findings);
}

// What the check of one file found, or why it could not be read through.
Report checkone(const char *name, const char *shownname, const Tcheckoptions &options) {
  Report report;
  report.name = shownname;
  Findings &findings = report.findings;
  findings.quiet = options.quiet;
  auto failed = [&](const Failure &why) {
    findings = Findings();  // a file that could not be read through is judged by that alone
    findings.fault(0, why.id, why.text);
    report.status = kCheckFaults;
    report.questions = report.classes = 0;
    return report;
  };
  const Failure changed = {"veraendert", std::string(shownname) +
                                             " wurde w\xC3\xA4hrend der Pr\xC3\xBC"
                                             "fung ver\xC3\xA4ndert"};
  Failure why = {"nicht-lesbar", "nicht lesbar"};
  const bool input = std::strcmp(name, kStandardInput) == 0;
  // Not waiting for a writer, should the name be a pipe.
  const int fd = input ? standardinput(why) : open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return failed(input ? why : unreadable(errno));
  Tidentity opened;
  if (!identify(fd, opened)) {
    struct stat status;
    const bool folder = fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
    close(fd);
    return failed(folder ? Failure{"ordner", kIsAFolder} : Failure{"keine-datei", kNotAPlainFile});
  }
  // The reader takes one descriptor; the bytes are read through its duplicate, which shares
  // the one open file.
  const int bytesfd = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (bytesfd < 0) {
    const int error = errno;
    close(fd);
    return failed(unreadable(error));
  }
  // The reader holds the file against what its start-up read; the check holds it against what
  // it opened, before its first look at the bytes.
  auto unchanged = [&] {
    Tidentity now;
    return identify(bytesfd, now) && sameidentity(opened, now);
  };
  if (isutf16(bytesfd)) {
    close(fd);
    close(bytesfd);
    return failed({"utf-16", kUtf16});
  }
  Tquestionfile *dat = openquestionfilefd(fd);
  if (dat == nullptr || openfailed(dat)) {
    const int error = dat == nullptr ? ENOMEM : readresult(dat).error;
    const bool changedwhileread = dat != nullptr && readresult(dat).what == kChanged;
    closequestionfile(dat);
    const bool same = !changedwhileread && unchanged();
    close(bytesfd);
    return failed(same ? unreadable(error != 0 ? error : EIO) : changed);
  }
  Quiz quiz;
  Rules rules(findings);
  const bool read = judge(dat, bytesfd, findings, quiz, rules);
  const Treadfailure state = filestate(dat);
  const bool same = unchanged();
  close(bytesfd);
  closequestionfile(dat);
  if (state == kChanged || !same) return failed(changed);
  if (!read || state != kNoFailure) return failed(unreadable(EIO));
  rules.notefile(quiz);
  findings.keepfirst();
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
    const bool input = std::strcmp(names[i], kStandardInput) == 0;
    const char *shown = input && options.inputname != nullptr ? options.inputname : names[i];
    const authors::Report report = authors::checkone(names[i], shown, options);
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
