// SPDX-License-Identifier: MIT
// The process: sets up its standard streams and locale, reads the command line, picks the front
// end for where it runs, then plays one quiz (or does what the command line asks instead).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "console/console.h"
#include "console/lines.h"
#include "console/plain.h"
#include "console/terminal.h"
#include "src/app/commandline.h"
#include "src/quiz/failure.h"
#include "src/quiz/typwahl.h"
#include "text/output.h"

namespace {

// Descriptors 0, 1 and 2 are open from here on, so that the question file never becomes one of
// them; a closed one is /dev/null read-only, so that a write to it still fails.
void openStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is this one, all below it being open.
    int opened = open("/dev/null", O_RDONLY);
    if (opened > STDERR_FILENO) close(opened);
  }
}

// Frames are written whole by one write each; a buffer of one frame in the widest encoding
// (25 rows of 80 glyphs of up to 3 bytes) keeps stdio from cutting them.
void bufferStandardOutput() {
  static char buffer[8192];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
}

// Whatever the way out, the last of the output must have reached its place: a failed final
// write ends the run with status 1, not 0.
void closeStandardOutput() {
  // A write that failed earlier leaves only its mark on the stream, not its reason.
  bool failedBefore = std::ferror(stdout) != 0;
  errno = 0;
  if (std::fclose(stdout) != 0 || failedBefore) {
    console::outputFailed(stderr, errno != 0 ? errno : EIO);
  }
}

console::Frontend *chooseFrontend(bool lines) {
  std::string whyNot;
  if (!lines) {
    static console::PlainFrontend plain(stdin, stdout, stderr);
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return &plain;
    console::Frontend *terminal = console::startTerminal(whyNot);
    if (terminal != nullptr) return terminal;
  }
  static console::LineFrontend linewise(stdin, stdout, stderr);
  // A person at a terminal that cannot show the screen is told so, and reads the quiz line by
  // line.
  if (!lines) linewise.report(whyNot.c_str());
  return &linewise;
}

}  // namespace

int main(int argc, char **argv) {
  // Before anything is asked for: a failed allocation ends with a message, not an abort.
  std::set_new_handler(outofmemory);
  openStandardDescriptors();
  // The locale's character set for the glyphs and for curses; the language of the system's
  // texts is taken where one is shown (text/reasons.cpp).
  std::setlocale(LC_CTYPE, "");
  bufferStandardOutput();
  std::atexit(closeStandardOutput);
  const CommandLine command = readcommandline(argc, argv);
  // Only playing touches the terminal.
  if (command.action != CommandLine::kPlay) return runcommand(command);
  console::attach(chooseFrontend(command.lines));
  typwahl(command.file);
  console::finish();
  return 0;
}
