// SPDX-License-Identifier: MIT
// Signal handling for a front end that holds the terminal: which signals end the process, the
// handlers that note them or, for a crash, give the terminal back at once, and the death by
// the same signal.
#include "console/signals.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace console {
namespace {

// Faults of the program itself (and abort): the process cannot go on to a next chance, so the
// handler gives the terminal back at once.
const int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

// Every other signal whose default action ends the process or dumps core.
const int kOutsideSignals[] = {
    SIGINT,    SIGQUIT,   SIGTERM, SIGHUP,  SIGALRM, SIGUSR1, SIGUSR2,
    SIGPIPE,   SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPOLL,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// Room for a handler per signal number; the real-time signals end the process too.
constexpr int kSignals = _NSIG;

struct sigaction savedActions[kSignals];
bool installed[kSignals];

volatile sig_atomic_t noted = 0;
volatile sig_atomic_t held = 0;
int heldFd = -1;
termios heldSettings;
char exitBytes[256];
volatile sig_atomic_t exitLength = 0;

termios programSettings;
volatile sig_atomic_t programKnown = 0;

volatile sig_atomic_t resumed = 0;
char resumeBytes[256];
volatile sig_atomic_t resumeLength = 0;

void noteSignal(int signal) {
  noted = signal;
}

void raiseByDefault(int signal);

// Ctrl-Z: stops here and now, in step with the rest of the job, so that fg finds the process
// stopped; async-signal-safe calls only.
void suspendHandler(int signal) {
  const int saved = errno;
  termios program = programSettings;
  const bool known = held != 0 && (programKnown != 0 || tcgetattr(heldFd, &program) == 0);
  if (known) {
    tcsetattr(heldFd, TCSANOW, &heldSettings);
    writeAll(heldFd, exitBytes, static_cast<size_t>(exitLength));
  }
  raiseByDefault(signal);
  // Going on.
  if (known) {
    tcsetattr(heldFd, TCSANOW, &program);
    writeAll(heldFd, resumeBytes, static_cast<size_t>(resumeLength));
    resumed = 1;
  }
  struct sigaction action = {};
  action.sa_handler = suspendHandler;
  sigfillset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  errno = saved;
}

// The signal again with its default action, unblocked; async-signal-safe calls only.
void raiseByDefault(int signal) {
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
}

void crash(int signal) {
  giveBackTerminal();
  raiseByDefault(signal);
  // A fault that raise cannot repeat comes back when the handler returns, now by default.
}

void install(int signal, void (*handler)(int)) {
  if (signal <= 0 || signal >= kSignals) return;
  if (sigaction(signal, nullptr, &savedActions[signal]) != 0) return;
  if (savedActions[signal].sa_handler == SIG_IGN) return;
  struct sigaction action = {};
  action.sa_handler = handler;
  // While one handler runs, no other signal of either kind can cut into it.
  sigfillset(&action.sa_mask);
  // No SA_RESTART: a read cut short by the signal returns at once, and the wait looks at it.
  action.sa_flags = 0;
  installed[signal] = sigaction(signal, &action, nullptr) == 0;
}

}  // namespace

bool writeAll(int fd, const char *bytes, size_t length) {
  while (length > 0) {
    ssize_t done = write(fd, bytes, length);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    bytes += done;
    length -= static_cast<size_t>(done);
  }
  return true;
}

void holdTerminal(int fd, const termios &settings) {
  heldFd = fd;
  heldSettings = settings;
  exitLength = 0;
  noted = 0;
  programKnown = 0;
  held = 1;
  for (int signal : kCrashSignals) install(signal, crash);
  for (int signal : kOutsideSignals) install(signal, noteSignal);
  // Suspending is no end, but curses's own handler would leave the keypad as it is.
  resumed = 0;
  resumeLength = 0;
  install(SIGTSTP, suspendHandler);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) install(signal, noteSignal);
}

void setExitSequence(const char *bytes) {
  // Made whole before its length is set, for a signal that comes meanwhile.
  sig_atomic_t length =
      static_cast<sig_atomic_t>(std::min(std::strlen(bytes), sizeof exitBytes - 1));
  exitLength = 0;
  std::memcpy(exitBytes, bytes, length);
  exitBytes[length] = '\0';  // written by its length, but a string all the same
  exitLength = length;
}

void setResumeSequence(const char *bytes) {
  sig_atomic_t length =
      static_cast<sig_atomic_t>(std::min(std::strlen(bytes), sizeof resumeBytes - 1));
  resumeLength = 0;
  std::memcpy(resumeBytes, bytes, length);
  resumeBytes[length] = '\0';
  resumeLength = length;
}

void releaseTerminal() {
  held = 0;
  for (int signal = 1; signal < kSignals; ++signal) {
    if (installed[signal]) sigaction(signal, &savedActions[signal], nullptr);
    installed[signal] = false;
  }
}

int pendingSignal() {
  return noted;
}

void setProgramSettings(const termios &settings) {
  programKnown = 0;
  programSettings = settings;
  programKnown = 1;
}

bool takeResumed() {
  if (resumed == 0) return false;
  resumed = 0;
  return true;
}

void giveBackTerminal() {
  if (held == 0) return;
  held = 0;
  tcsetattr(heldFd, TCSANOW, &heldSettings);
  writeAll(heldFd, exitBytes, static_cast<size_t>(exitLength));
}

void dieBy(int signal) {
  if (signal == SIGQUIT) {
    struct rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
  }
  raiseByDefault(signal);
  _exit(128 + signal);
}

}  // namespace console
