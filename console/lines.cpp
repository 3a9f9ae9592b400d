// SPDX-License-Identifier: MIT
// The line front end: items in the locale's encoding with no control sequence, wrapped between
// words at a terminal, whose keys are read through termios without canonical input and echo.
#include "console/lines.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "console/keys.h"
#include "console/signals.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace console {
namespace {

// The terminal as it was before raw mode, to be put back on every way out.
struct Terminal {
  bool raw = false;
  int fd = -1;
  termios saved;
  int readAhead = -1;  // a byte that broke a character off, the start of the next key
} terminal;

void setRaw() {
  termios raw = terminal.saved;
  // Ctrl-C and Ctrl-\ still raise their signals; output is left as the terminal has it.
  raw.c_lflag &= ~(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(terminal.fd, TCSANOW, &raw);
  setProgramSettings(raw);
}

void giveBack() {
  if (!terminal.raw) return;
  tcsetattr(terminal.fd, TCSANOW, &terminal.saved);
  releaseTerminal();
  terminal.raw = false;
}

// The next byte of the same key, or -1 when none comes in time: its bytes may come apart on a
// slow link.
int nextByte() {
  if (terminal.readAhead >= 0) return std::exchange(terminal.readAhead, -1);
  pollfd input = {terminal.fd, POLLIN, 0};
  unsigned char byte;
  if (poll(&input, 1, kSequenceMilliseconds) <= 0 || (input.revents & POLLIN) == 0) return -1;
  return read(terminal.fd, &byte, 1) == 1 ? byte : -1;
}

// The columns of the terminal that the lines go to, or 0 where they go to no terminal (a pipe,
// a file) and are not wrapped. Asked for each line, so that the lines follow a resize.
int columnsOf(FILE *out) {
  const int fd = fileno(out);
  winsize size;
  if (fd < 0 || !isatty(fd) || ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

// Where a line's continuation rows begin: under an answer's text (" 3) "), else at the start.
size_t indentOf(const char *text) {
  size_t i = 0;
  while (text[i] == ' ') ++i;
  const size_t digits = i;
  while (text[i] >= '0' && text[i] <= '9') ++i;
  if (i == digits || text[i] != ')' || text[i + 1] != ' ') return 0;
  return i + 2;
}

// Whether a row may end at the blank text[at]: not between a number and its percent sign, and
// not behind a word of one character, which a key is ("0 beendet") and which reads badly
// alone at a row's end.
bool breaksAt(const char *text, size_t at) {
  if (text[at] != ' ' || text[at + 1] == '%') return false;
  const bool single = at >= 1 && text[at - 1] != ' ' && (at == 1 || text[at - 2] == ' ');
  return !single;
}

// A character that is no UTF-8, or one cut off.
constexpr int kBroken = 0xFFFD;

// The character whose first byte is `lead`: from 0xC0 on the lead of a UTF-8 character, whose
// other bytes are read as they come; a byte that is none of them is left for the next key.
int characterOf(int lead) {
  if (lead < 0xC0) return lead;
  utf8::Decoder decoder;
  char32_t character = decoder.add(static_cast<unsigned char>(lead));
  while (character == utf8::kMore) {
    const int byte = nextByte();
    if (byte < 0) return kBroken;
    if ((byte & 0xC0) != 0x80) {
      terminal.readAhead = byte;
      return kBroken;
    }
    character = decoder.add(static_cast<unsigned char>(byte));
  }
  return character == utf8::kInvalid ? kBroken : static_cast<int>(character);
}

// The next character of a sequence from the terminal, or -1 when none comes in time.
int nextSequenceCharacter(void *) {
  const int byte = nextByte();
  return byte < 0 ? -1 : characterOf(byte);
}

// The character that `text` begins with and its bytes; none (0, 0 bytes) at its end, kInvalid
// for bytes that are no UTF-8, as many as were taken.
struct Character {
  char32_t value;
  size_t length;
};

Character firstCharacter(const char *text) {
  utf8::Decoder decoder;
  size_t length = 0;
  char32_t value = utf8::kMore;
  while (value == utf8::kMore && text[length] != '\0') {
    value = decoder.add(static_cast<unsigned char>(text[length++]));
  }
  return {value == utf8::kMore ? (length == 0 ? 0 : utf8::kInvalid) : value, length};
}

}  // namespace

void wrap(const char *text, int columns, std::string &rows) {
  rows.clear();
  const size_t length = std::strlen(text);
  const size_t width = columns > 0 ? static_cast<size_t>(columns) : 0;
  if (width == 0 || length <= width) {
    rows.append(text, length);
    return;
  }
  size_t indent = indentOf(text);
  if (indent * 2 > width) indent = 0;
  size_t start = 0;
  size_t room = width;  // the first row has no indent
  while (length - start > room) {
    size_t end = start + room;  // the first character that does not fit
    size_t cut = end;
    while (cut > start && !breaksAt(text, cut)) --cut;
    if (cut == start) cut = end;  // no blank to break at: the word is cut
    size_t last = cut;
    while (last > start && text[last - 1] == ' ') --last;
    rows.append(text + start, last - start);
    rows += '\n';
    rows.append(indent, ' ');
    start = cut;
    while (text[start] == ' ') ++start;
    room = width - indent;
  }
  rows.append(text + start, length - start);
}

LineFrontend::LineFrontend(FILE *keys, FILE *out, FILE *errors)
    : keys_(keys), out_(out), errors_(errors) {
  // Room up front for the longest item (the whole standing of 48 classes) wrapped to the
  // narrowest rows, and for what is said between two waits in the locale's encoding, so that no
  // round asks for memory.
  rows_.reserve(8 << 10);
  pending_.reserve(16 << 10);
  const int fd = fileno(keys_);
  if (terminal.raw || fd < 0 || !isatty(fd) || tcgetattr(fd, &terminal.saved) != 0) return;
  terminal.fd = fd;
  holdTerminal(fd, terminal.saved);
  setRaw();
  terminal.raw = true;
  terminal_ = true;
  static bool registered = false;
  // For a way out that passes no front end: exit() from elsewhere.
  if (!std::exchange(registered, true)) std::atexit(giveBack);
}

LineFrontend::~LineFrontend() {
  if (terminal_) giveBack();
}

void LineFrontend::append(const char *cp437) {
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(cp437); *p != '\0'; ++p) {
    // The screen shows a tab as blanks; every other byte has a glyph, a control byte too, but
    // the line ends of a wrapped line.
    pending_ += *p == '\t' ? std::string(" ") : *p == '\n' ? std::string("\n") : writer_.glyph(*p);
  }
}

void LineFrontend::endOpenLine() {
  if (!promptOpen_) return;
  pending_ += '\n';
  closePrompt();
}

// While the prompt is open, a way out past the front end (a crash, memory running out) ends its
// line, so that the shell's prompt does not land behind it.
void LineFrontend::openPrompt() {
  promptOpen_ = true;
  if (terminal_) setExitSequence("\n");
}

void LineFrontend::closePrompt() {
  promptOpen_ = false;
  if (terminal_) setExitSequence("");
}

void LineFrontend::say(const char *text) {
  appendItem(text, "");
  pending_ += '\n';
}

void LineFrontend::sayAsFiled(const char *cp437, const char *filed) {
  appendItem(cp437, filed);
  pending_ += '\n';
}

// The item below a prompt left open, wrapped, each character as `filed` has it where the code
// page lacks it and the locale can show it, else as append() writes it. The rows hold the
// text's characters in order, less the blanks at each break and with the indent behind each line
// end, so the two texts are walked beside them.
void LineFrontend::appendItem(const char *cp437, const char *filed) {
  endOpenLine();
  wrap(cp437, columnsOf(out_), rows_);
  const unsigned char *source = reinterpret_cast<const unsigned char *>(cp437);
  for (const char *r = rows_.c_str(); *r != '\0'; ++r) {
    if (*r == '\n') {
      pending_ += '\n';
      while (r[1] == ' ') pending_ += *++r;
      for (; *source == ' '; ++source) filed += firstCharacter(filed).length;
      continue;
    }
    const Character character = firstCharacter(filed);
    // Below 0xA0 a character is ASCII, which the code page has, or a control, which only its
    // safe glyph may show.
    const bool lacking = character.value >= 0xA0 && character.value != utf8::kInvalid &&
                         cp437ToUnicode(*source) != character.value;
    if (!lacking || !writer_.appendCharacter(pending_, filed, character.length)) {
      const char one[2] = {static_cast<char>(*source), '\0'};
      append(one);
    }
    filed += character.length;
    ++source;
  }
}

void LineFrontend::ask(const char *prompt) {
  appendItem(prompt, "");
  openPrompt();
}

void LineFrontend::echo(const char *key) {
  append(key);
  pending_ += '\n';
  closePrompt();
}

void LineFrontend::flush() {
  if (pending_.empty()) return;
  errno = 0;
  if (std::fwrite(pending_.data(), 1, pending_.size(), out_) != pending_.size() ||
      std::fflush(out_) != 0) {
    // A write cut short by Ctrl-C (a terminal stopped with Ctrl-S) is the signal's doing.
    if (pendingSignal() != 0) {
      pending_.clear();
      leave(pendingSignal());
    }
    const int error = errno != 0 ? errno : EIO;
    if (terminal_) giveBack();
    outputFailed(errors_, error);
  }
  pending_.clear();
}

int LineFrontend::waitForKey(const Screen &) {
  flush();
  return terminal_ ? readTerminalKey() : keyOf(keys_);
}

int LineFrontend::readTerminalKey() {
  for (;;) {
    leaveIfSignalled();
    if (std::exchange(resumed_, false)) return kRepeatKey;
    unsigned char byte;
    if (terminal.readAhead >= 0) {
      byte = static_cast<unsigned char>(std::exchange(terminal.readAhead, -1));
    } else {
      pollfd input = {terminal.fd, POLLIN, 0};
      int ready = poll(&input, 1, kPollMilliseconds);
      leaveIfSignalled();
      if (ready <= 0) continue;  // the time is up, or a signal came
      ssize_t got = read(terminal.fd, &byte, 1);
      if (got < 0 && errno == EINTR) continue;
      // The terminal is gone (hung up, closed): as if it had said so by SIGHUP.
      if (got <= 0) leave(SIGHUP);
    }
    const int character = characterOf(byte);
    // A number-pad key gives its digit; no character of another sequence counts as a key.
    if (startsSequence(character)) {
      return readSequence(character, nextSequenceCharacter, nullptr);
    }
    // A character beyond ASCII: no answer, and one refusal, not one a byte.
    return character < 0x80 ? character : kOtherKey;
  }
}

void LineFrontend::leaveIfSignalled() {
  if (pendingSignal() != 0) leave(pendingSignal());
  // Back from Ctrl-Z, the shell has written below the open prompt: the quiz says the question
  // again, as for the key w, on the line where the shell left the cursor.
  if (takeResumed() && promptOpen_) {
    closePrompt();
    resumed_ = true;
  }
}

void LineFrontend::leave(int signal) {
  // The shell's prompt must not land behind ours.
  endOpenLine();
  std::fwrite(pending_.data(), 1, pending_.size(), out_);
  std::fflush(out_);
  pending_.clear();
  giveBack();
  dieBy(signal);
}

void LineFrontend::checkSignals() {
  if (terminal_) leaveIfSignalled();
}

void LineFrontend::finish(const Screen &) {
  if (finished_) return;
  finished_ = true;
  endOpenLine();
  flush();
  if (terminal_) giveBack();
  writeExplanations(errors_);
}

void LineFrontend::report(const char *message) {
  endOpenLine();
  flush();
  std::fprintf(errors_, "%s\n", writer_.glyphs(message).c_str());
  std::fflush(errors_);
}

}  // namespace console
