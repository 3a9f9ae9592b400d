// SPDX-License-Identifier: MIT
// The handlers for the held terminal, and the death by a signal.
#include "console/signals.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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
// Bytes that a handler writes, whole, whatever their length. The room is made and grown only
// outside the handlers, and while it changes the length is 0, so that a handler in between
// writes nothing rather than bytes half changed.
struct Sequence {
  char *bytes = nullptr;
  size_t room = 0;
  volatile sig_atomic_t length = 0;
};

// Room that the usual sequences fit, made when the terminal is taken: a later sequence then
// asks for no memory, which may have run out by then.
constexpr size_t kUsualRoom = 256;

// Gives the sequence `bytes`, in room for at least `room` bytes.
void setSequence(Sequence &sequence, const char *bytes, size_t room = 0) {
  const size_t length = std::strlen(bytes);
  sequence.length = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  room = std::max(room, length);
  if (room > sequence.room) {
    char *grown = new char[room];
    delete[] sequence.bytes;
    sequence.bytes = grown;
    sequence.room = room;
  }
  if (length > 0) std::memcpy(sequence.bytes, bytes, length);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  sequence.length = static_cast<sig_atomic_t>(length);
}

void writeSequence(const Sequence &sequence) {
  writeAll(heldFd, sequence.bytes, static_cast<size_t>(sequence.length));
}

Sequence exitSequence;

termios programSettings;
volatile sig_atomic_t programKnown = 0;

volatile sig_atomic_t resumed = 0;
Sequence resumeSequence;

// Output stopped by Ctrl-S waits for Ctrl-Q, and a write to it with it: the way out must not.
// Restarted here, a write that waits already goes on, and the next chance takes the way out.
// TCOON restarts only what tcflow stopped; the system restarts what Ctrl-S stopped when the
// terminal stops heeding Ctrl-S, so its setting goes off for a moment.
void restartOutput() {
  if (held == 0) return;
  tcflow(heldFd, TCOON);
  termios now;
  if (tcgetattr(heldFd, &now) != 0 || (now.c_iflag & IXON) == 0) return;
  termios heedless = now;
  heedless.c_iflag &= ~static_cast<tcflag_t>(IXON);
  if (tcsetattr(heldFd, TCSANOW, &heedless) == 0) tcsetattr(heldFd, TCSANOW, &now);
}

void noteSignal(int signal) {
  noted = signal;
  restartOutput();
}

// Sets `handler` for `signal`. While one handler runs, no other signal of either kind can cut
// into it. No SA_RESTART: a read cut short by the signal returns at once, and the wait looks at
// it.
bool setHandler(int signal, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigfillset(&action.sa_mask);
  return sigaction(signal, &action, nullptr) == 0;
}

// The signal again with its default action, unblocked; async-signal-safe calls only.
void raiseByDefault(int signal) {
  setHandler(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
}

// Ctrl-Z: stops here and now, in step with the rest of the job, so that fg finds the process
// stopped; async-signal-safe calls only.
void suspendHandler(int signal) {
  const int saved = errno;
  termios program = programSettings;
  const bool known = held != 0 && (programKnown != 0 || tcgetattr(heldFd, &program) == 0);
  if (known) {
    restartOutput();
    tcsetattr(heldFd, TCSANOW, &heldSettings);
    writeSequence(exitSequence);
  }
  raiseByDefault(signal);
  // Going on.
  if (known) {
    tcsetattr(heldFd, TCSANOW, &program);
    writeSequence(resumeSequence);
    resumed = 1;
  }
  setHandler(signal, suspendHandler);
  errno = saved;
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
  installed[signal] = setHandler(signal, handler);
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
  setSequence(exitSequence, "", kUsualRoom);
  setSequence(resumeSequence, "", kUsualRoom);
  noted = 0;
  programKnown = 0;
  held = 1;
  for (int signal : kCrashSignals) install(signal, crash);
  for (int signal : kOutsideSignals) install(signal, noteSignal);
  // Suspending is no end, but curses's own handler would leave the keypad as it is.
  resumed = 0;
  install(SIGTSTP, suspendHandler);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) install(signal, noteSignal);
}

void setExitSequence(const char *bytes) {
  setSequence(exitSequence, bytes);
}

void setResumeSequence(const char *bytes) {
  setSequence(resumeSequence, bytes);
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
  const bool was = resumed != 0;
  resumed = 0;
  return was;
}

void giveBackTerminal() {
  if (held == 0) return;
  restartOutput();
  held = 0;
  tcsetattr(heldFd, TCSANOW, &heldSettings);
  writeSequence(exitSequence);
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
