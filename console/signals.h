// SPDX-License-Identifier: MIT
// The terminal given back on every signal that would end the process: for any front end that
// changes the terminal's settings or modes (full screen, keypad, raw keys) and must not leave
// them behind when the program is killed, interrupted or crashes.
#pragma once

#include <termios.h>

#include <cstddef>

namespace console {

// Holds the terminal from now on: `fd` is put back to `settings` on the way out, on every
// signal that would end the process but those the caller ignores. Signals from outside are
// noted for the front end's next chance; a crash gives the terminal back at once and ends by
// its signal. Called before curses starts, so that it keeps these handlers.
void holdTerminal(int fd, const termios &settings);

// The bytes written to the held terminal on the way out after its settings (the modes to
// leave: keypad, alternate screen), copied whole.
void setExitSequence(const char *bytes);

// The handlers as they were before holdTerminal, and the terminal no longer held.
void releaseTerminal();

// The signal noted since holdTerminal, or 0.
int pendingSignal();

// The bytes that take the held terminal back into full-screen use after a stop (the
// alternate screen, the keypad's mode), copied whole.
void setResumeSequence(const char *bytes);

// The settings the front end runs the terminal in. After a stop (Ctrl-Z, then fg) they are
// put back as recorded here: read at the moment of the stop, they could already be the
// shell's, which takes the terminal back as soon as the first process of the job stops.
void setProgramSettings(const termios &settings);

// Whether the process was stopped by Ctrl-Z (SIGTSTP) and has gone on (fg) since the last call.
// The handler gives the terminal back and stops at once, then takes it again; what the screen
// showed is for the front end to draw again.
bool takeResumed();

// If the terminal is held: puts back its settings and writes the exit sequence, with
// async-signal-safe calls only, once; for the ways out that cannot go through the front end.
void giveBackTerminal();

// Writes all `length` bytes to `fd`, again after a write cut short or interrupted; false on a
// failure. Safe in a signal handler.
bool writeAll(int fd, const char *bytes, size_t length);

// Ends the process by `signal` itself with its default action, so that a calling shell sees
// 128 + signal and a script stops as on its other commands. Ctrl-\ leaves no core file: the
// quiz writes no files.
[[noreturn]] void dieBy(int signal);

}  // namespace console
