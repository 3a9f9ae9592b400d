// SPDX-License-Identifier: MIT
// The terminal front end: the screen model drawn full-screen through ncursesw, keys read one
// at a time, and the terminal given back as it was on every way out.
#include "console/terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/stat.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>
#include <vector>

#include "console/keys.h"
#include "console/signals.h"
#include "text/cp437.h"
#include "text/output.h"
#include "text/safetext.h"

namespace console {
namespace {

// The question and results screens leave row 1 empty, so a terminal one row short shows them
// whole; a failure screen's row 1 shows when the last screen is written back at the end.
constexpr int kFewestRows = Screen::kRows - 1;

const wchar_t kTooSmall[] = L"Bitte vergrößern Sie das Fenster auf mindestens 80 × 24 Zeichen.";
// For a locale that lacks the umlaut or the times sign.
const wchar_t kTooSmallAscii[] =
    L"Bitte vergroessern Sie das Fenster auf mindestens 80 x 24 Zeichen.";

// The glyph itself if the locale can write it in one column and as text, else '?'.
wchar_t showable(char32_t glyph) {
  wchar_t wide = static_cast<wchar_t>(glyph);
  char bytes[MB_LEN_MAX];
  std::mbstate_t state = {};
  const size_t length = std::wcrtomb(bytes, wide, &state);
  if (length == static_cast<size_t>(-1)) return L'?';
  if (!writesUtf8(nl_langinfo(CODESET)) && isEightBitControl(bytes, length)) {
    return L'?';
  }
  return wcwidth(wide) == 1 ? wide : L'?';
}

// One row in the locale's encoding, trailing blanks removed, with the same '?' as the
// full-screen frame had, so that the text reads as the frame did.
std::string rowAsText(const Screen &screen, int y) {
  std::string text;
  char bytes[MB_LEN_MAX];
  const int end = screen.rowLength(y);
  std::mbstate_t state = {};
  for (int x = 1; x <= end; ++x) {
    // showable() gives only what the locale can write.
    text.append(bytes, std::wcrtomb(bytes, showable(cp437ToUnicode(screen.cell(x, y))), &state));
  }
  return text;
}

// The last screen as text for the normal screen, its readable rows only, so that the closing
// message and every row of results stand above the shell prompt even in 24 rows.
std::string frameAsText(const Screen &screen) {
  std::string text;
  for (int y : screen.readableRows()) text += (y == 0 ? "" : rowAsText(screen, y)) + '\n';
  return text;
}

cchar_t cellOf(wchar_t glyph) {
  wchar_t text[2] = {glyph, L'\0'};
  cchar_t cell;
  setcchar(&cell, text, A_NORMAL, 0, nullptr);
  return cell;
}

// The hint as the locale can show it.
std::wstring hint() {
  std::wstring text = kTooSmall;
  if (std::all_of(text.begin(), text.end(), [](wchar_t c) { return showable(c) == c; })) {
    return text;
  }
  return kTooSmallAscii;
}

// Takes the next piece of at most `width` columns from `rest`, broken between words where it
// can be; the blank at the break goes with it.
std::wstring takePiece(std::wstring &rest, size_t width) {
  size_t cut = rest.size() <= width ? rest.size() : rest.rfind(L' ', width);
  if (cut == std::wstring::npos || cut == 0) cut = width;
  std::wstring piece = rest.substr(0, cut);
  rest.erase(0, cut < rest.size() && rest[cut] == L' ' ? cut + 1 : cut);
  return piece;
}

// The program's way out of a failed allocation of its own.
[[noreturn]] void memoryRanOut() {
  if (std::new_handler handler = std::get_new_handler()) handler();
  throw std::bad_alloc();
}

// Curses does without memory that it could not get and goes on, but what it then does (in a
// resize above all) can break the heap later: a call of it that met the end of memory ends the
// program the way a failed allocation of its own does. Clears errno for the next call.
void endIfMemoryRanOut() {
  if (errno == ENOMEM) memoryRanOut();
  errno = 0;
}

// Whether every window of curses has the size it gives the terminal: a resize that runs out of
// memory part-way leaves some as they were, and drawing on them would write past their ends.
bool sizeTookEffect() {
  for (WINDOW *window : {stdscr, curscr, newscr}) {
    if (window == nullptr || getmaxy(window) != LINES || getmaxx(window) != COLS) return false;
  }
  return true;
}

// The terminal description's string `name`, or empty.
std::string capability(const char *name) {
  const char *value = tigetstr(const_cast<char *>(name));
  if (value == nullptr || value == reinterpret_cast<char *>(-1)) return "";
  std::string bytes;
  // Padding ("$<2>") is a delay for tputs to make, not bytes to send.
  for (const char *c = value; *c != '\0'; ++c) {
    const char *close = c[0] == '$' && c[1] == '<' ? std::strchr(c, '>') : nullptr;
    if (close != nullptr) {
      c = close;
    } else {
      bytes += *c;
    }
  }
  return bytes;
}

class TerminalFrontend : public Frontend {
 public:
  TerminalFrontend() : keypadOn_(capability("smkx")), keypadOff_(capability("rmkx")) {
    for (int byte = 0; byte < 256; ++byte) {
      glyphs_[byte] = cellOf(showable(cp437ToUnicode(static_cast<unsigned char>(byte))));
    }
  }

  int waitForKey(const Screen &screen) override {
    shown_ = screen;
    draw();
    for (;;) {
      leaveIfSignalled();
      wint_t key;
      int kind = wget_wch(stdscr, &key);
      endIfMemoryRanOut();
      leaveIfSignalled();
      if (kind == ERR) {
        if (terminalGone()) leave(SIGHUP);
        continue;
      }
      if (kind == KEY_CODE_YES && key == KEY_RESIZE) {
        if (!sizeTookEffect()) memoryRanOut();
        // The emulator may have moved or dropped cells while resizing; repaint them all.
        clearok(curscr, TRUE);
        draw();
        continue;
      }
      // With the keypad's translation off, curses gives no code but the resize above.
      int byte = kOtherKey;
      if (kind != KEY_CODE_YES) {
        byte = startsSequence(static_cast<int>(key)) ? readRestOfSequence(static_cast<int>(key))
                                                     : toByte(key);
      }
      // What is typed while the hint hides the screen answers nothing the player could see.
      if (hintShown_) continue;
      return byte;
    }
  }

  void checkSignals() override { leaveIfSignalled(); }

  void finish(const Screen &screen) override {
    if (finished_) return;
    finished_ = true;
    leaveIfSignalled();
    // The frame is wiped before curses lets go: where the terminal has no alternate screen it
    // would stay, and the prompt below it would push its top rows out of a window of 24.
    erase();
    move(0, 0);
    refresh();
    endIfMemoryRanOut();
    sendNow(keypadOff_);
    endwin();
    // Given back: a way out from here on (memory running out) must not leave it again.
    releaseTerminal();
    // The full-screen frame went with the alternate screen or was wiped; the last screen is
    // written again as text, so that it stays above the shell prompt.
    sendNow(frameAsText(screen));
    std::fputs((reported_ + explanations_).c_str(), stderr);
    std::fflush(stderr);
    // The screen's memory goes with the process: freeing it walks curses's caches, which an
    // allocation that failed on the way (in a resize) can have left broken.
  }

  // The last screen, written again as text, keeps a failure message in sight; standard error
  // gets it too, before the lines that explain it, where it is not that same terminal (a
  // script's 2>log), or where the screen had to cut a name in it.
  void report(const char *message) override {
    if (std::strlen(message) <= static_cast<size_t>(Screen::kColumns) && errorsOnTheScreen()) {
      return;
    }
    reported_ += GlyphWriter().glyphs(message) + '\n';
  }

 private:
  void draw() {
    erase();
    hintShown_ = LINES < kFewestRows || COLS < Screen::kColumns;
    if (hintShown_) {
      drawHint();
    } else {
      // In a terminal one row short the screen's row 1 is the one left out.
      int top = LINES < Screen::kRows ? 2 : 1;
      cchar_t row[Screen::kColumns];
      for (int y = top; y <= Screen::kRows; ++y) {
        for (int x = 1; x <= Screen::kColumns; ++x) row[x - 1] = glyphs_[shown_.cell(x, y)];
        // Copying cells leaves the cursor alone, so that the bottom right cell cannot scroll.
        mvadd_wchnstr(y - top, 0, row, Screen::kColumns);
      }
      move(std::max(shown_.row() - top, 0), shown_.column() - 1);
    }
    refresh();
    endIfMemoryRanOut();
    if (!keypadSet_) {
      sendNow(keypadOn_);
      keypadSet_ = true;
    }
  }

  // Whether standard error is the terminal that the screen is on.
  static bool errorsOnTheScreen() {
    struct stat screen;
    struct stat errors;
    return isatty(STDERR_FILENO) && fstat(STDOUT_FILENO, &screen) == 0 &&
           fstat(STDERR_FILENO, &errors) == 0 && screen.st_rdev == errors.st_rdev;
  }

  // Curses writes to the descriptor and has nothing left in hand after a refresh; these bytes
  // go straight behind what it wrote.
  static void sendNow(const std::string &bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
  }

  void drawHint() {
    std::wstring rest = hint();
    int y = 0;
    for (; !rest.empty() && y < LINES; ++y) {
      std::vector<cchar_t> cells;
      for (wchar_t glyph : takePiece(rest, COLS > 0 ? COLS : 1)) cells.push_back(cellOf(glyph));
      mvadd_wchnstr(y, 0, cells.data(), static_cast<int>(cells.size()));
    }
    move(y < LINES ? y : 0, 0);
  }

  // After the character that starts a sequence: takes the rest of it, so that none of its
  // characters is a key of its own. The digit of a number pad key in application mode, else
  // kOtherKey.
  int readRestOfSequence(int first) {
    timeout(kSequenceMilliseconds);
    const int key = console::readSequence(first, nextSequenceCharacter, nullptr);
    timeout(kPollMilliseconds);
    return key;
  }

  // A character of a sequence, or -1 when none came in time. A resize is no part of the
  // sequence: the redraw it asks for must not get lost.
  static int nextSequenceCharacter(void *) {
    wint_t next = 0;
    const int kind = wget_wch(stdscr, &next);
    endIfMemoryRanOut();
    if (kind == OK) return static_cast<int>(next);
    if (kind == KEY_CODE_YES && next == KEY_RESIZE) ungetch(KEY_RESIZE);
    return -1;
  }

  // The quiz compares keys with CP437 bytes, so a typed character is handed over as one.
  static int toByte(wint_t key) {
    int byte = unicodeToCp437(static_cast<char32_t>(key));
    return byte < 0 || byte > 255 ? kOtherKey : byte;
  }

  static bool terminalGone() {
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    return poll(&input, 1, 0) > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
  }

  void leaveIfSignalled() {
    if (pendingSignal() != 0) leave(pendingSignal());
    if (takeResumed()) {
      // Back from Ctrl-Z: the terminal may show anything; every cell is drawn again.
      clearok(curscr, TRUE);
      refresh();
      endIfMemoryRanOut();
    }
  }

  [[noreturn]] void leave(int signal) {
    sendNow(keypadOff_);
    endwin();
    std::fflush(stdout);
    // endwin gave the terminal back; the exit sequence a second time would move the cursor.
    releaseTerminal();
    dieBy(signal);
  }

  // Curses leaves the keypad to us, as it does not read its keys here; it sets the keypad's
  // local mode at its first refresh, so the application mode follows that.
  std::string keypadOn_;
  std::string keypadOff_;
  bool keypadSet_ = false;
  cchar_t glyphs_[256];
  bool finished_ = false;
  bool hintShown_ = false;
  std::string reported_;  // before the explanations, once the terminal is given back
  Screen shown_;
};

// In the C or POSIX locale the character type is plain ASCII, which has no umlaut; the
// terminals people have take UTF-8, as the plain front end writes there too.
void widenPlainAsciiLocale() {
  if (std::strcmp(nl_langinfo(CODESET), "ANSI_X3.4-1968") != 0) return;
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "C.utf8");
}

// Empty when the terminal can run full-screen; else why not, for the person at it.
std::string whyNotFullScreen() {
  const char *type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') {
    return "typwahl: die Umgebungsvariable TERM ist nicht gesetzt";
  }
  const std::string name = safeName(type);
  int error = 0;
  bool addressable = false;
  if (setupterm(nullptr, STDOUT_FILENO, &error) == OK) {
    const char *address = tigetstr(const_cast<char *>("cup"));
    addressable = address != nullptr && address != reinterpret_cast<char *>(-1);
    del_curterm(cur_term);
  } else if (error != 1) {  // 1: a hardcopy terminal, with no screen to place anything on
    return "typwahl: der Terminaltyp '" + name + "' ist unbekannt";
  }
  if (addressable) return "";
  return "typwahl: beim Terminaltyp '" + name + "' lässt sich der Cursor nicht positionieren";
}

// What takes the terminal out of full-screen use, from its description: attributes off, the
// cursor shown, the keypad's local mode, the normal screen.
std::string exitSequence() {
  return capability("sgr0") + capability("cnorm") + capability("rmkx") + capability("rmcup");
}

}  // namespace

Frontend *startTerminal(std::string &whyNot) {
  widenPlainAsciiLocale();
  whyNot = whyNotFullScreen();
  if (whyNot.empty()) {
    termios settings;
    if (tcgetattr(STDOUT_FILENO, &settings) == 0) holdTerminal(STDOUT_FILENO, settings);
    SCREEN *terminal = newterm(nullptr, stdout, stdin);
    if (terminal != nullptr) {
      set_term(terminal);
      setExitSequence(exitSequence().c_str());
      setResumeSequence((capability("smcup") + capability("smkx")).c_str());
      cbreak();
      noecho();
      nonl();
      intrflush(stdscr, FALSE);
      // The modes just set are the ones to take back after Ctrl-Z and fg.
      termios program;
      if (tcgetattr(STDOUT_FILENO, &program) == 0) setProgramSettings(program);
      // The keys are read as the bytes the terminal sends and told apart here (readRestOfSequence):
      // curses would name them by the terminal description, which differs between types for
      // the same bytes. The keypad is still put in application mode, for its digits.
      keypad(stdscr, FALSE);
      timeout(kPollMilliseconds);
      // Lives as long as the process: finish() may be the last thing that runs.
      return new TerminalFrontend();
    }
    releaseTerminal();
    whyNot = "typwahl: das Terminal lässt sich nicht im Vollbildmodus nutzen";
  }
  whyNot = utf8ToCp437(whyNot + "; das Quiz läuft deshalb zeilenweise wie mit --lines.");
  return nullptr;
}

}  // namespace console
