#include "terminal.h"

#include <curses.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "cp437.h"

namespace console {
namespace {

// How long a wait for a key may last before a caught signal is looked at.
constexpr int kPollMilliseconds = 150;
// Escape sequences come in one burst; a lone Escape key is told apart by this pause.
constexpr int kEscapeMilliseconds = 25;
constexpr int kEscape = 0x1B;

const wchar_t kTooSmall[] = L"Bitte vergrößern Sie das Fenster auf mindestens 80 × 25 Zeichen.";
// For a locale that lacks the umlaut or the times sign.
const wchar_t kTooSmallAscii[] =
    L"Bitte vergroessern Sie das Fenster auf mindestens 80 x 25 Zeichen.";

volatile sig_atomic_t caughtSignal = 0;

void noteSignal(int signal) {
  caughtSignal = signal;
}

const int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

struct SavedHandlers {
  struct sigaction actions[3];
};

// Installed before curses starts, so that curses keeps them instead of its own, which would
// end the program from inside a signal handler.
SavedHandlers installHandlers() {
  SavedHandlers saved;
  struct sigaction action = {};
  action.sa_handler = noteSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read cut short by the signal returns at once.
  action.sa_flags = 0;
  for (int i = 0; i < 3; ++i) sigaction(kEndingSignals[i], &action, &saved.actions[i]);
  return saved;
}

void restoreHandlers(const SavedHandlers &saved) {
  for (int i = 0; i < 3; ++i) sigaction(kEndingSignals[i], &saved.actions[i], nullptr);
}

// The glyph itself if the locale can write it in one column, else '?'.
wchar_t showable(char32_t glyph) {
  wchar_t wide = static_cast<wchar_t>(glyph);
  char bytes[MB_LEN_MAX];
  std::mbstate_t state = {};
  if (std::wcrtomb(bytes, wide, &state) == static_cast<size_t>(-1)) return L'?';
  return wcwidth(wide) == 1 ? wide : L'?';
}

// The screen's rows in the locale's encoding, trailing blanks removed, with the same '?' as
// the full-screen frame had, so that the text reads as the frame did.
std::string frameAsText(const Screen &screen) {
  std::string text;
  char bytes[MB_LEN_MAX];
  // Blank rows at the foot are left out: with the prompt below them they would push the top
  // rows, where a failure message stands, out of a terminal of 25 rows.
  int rows = Screen::kRows;
  while (rows > 1 && screen.rowText(rows).empty()) --rows;
  for (int y = 1; y <= rows; ++y) {
    int end = Screen::kColumns;
    while (end > 0 && cp437ToUnicode(screen.cell(end, y)) == U' ') --end;
    std::mbstate_t state = {};
    for (int x = 1; x <= end; ++x) {
      size_t length = std::wcrtomb(bytes, showable(cp437ToUnicode(screen.cell(x, y))), &state);
      if (length == static_cast<size_t>(-1)) {
        text += '?';
      } else {
        text.append(bytes, length);
      }
    }
    text += '\n';
  }
  return text;
}

cchar_t cellOf(wchar_t glyph) {
  wchar_t text[2] = {glyph, L'\0'};
  cchar_t cell;
  setcchar(&cell, text, A_NORMAL, 0, nullptr);
  return cell;
}

// The hint in lines of at most `width` columns, broken between words where it can be.
std::vector<std::wstring> wrapHint(int width) {
  std::vector<std::wstring> lines;
  std::wstring rest = kTooSmall;
  if (!std::all_of(rest.begin(), rest.end(), [](wchar_t c) { return showable(c) == c; })) {
    rest = kTooSmallAscii;
  }
  while (static_cast<int>(rest.size()) > width) {
    size_t cut = rest.rfind(L' ', width);
    if (cut == std::wstring::npos || cut == 0) {
      lines.push_back(rest.substr(0, width));
      rest.erase(0, width);
    } else {
      lines.push_back(rest.substr(0, cut));
      rest.erase(0, cut + 1);
    }
  }
  lines.push_back(rest);
  return lines;
}

class TerminalFrontend : public Frontend {
 public:
  TerminalFrontend(SCREEN *terminal, const SavedHandlers &handlers)
      : terminal_(terminal), handlers_(handlers) {
    for (int byte = 0; byte < 256; ++byte) {
      glyphs_[byte] = cellOf(showable(cp437ToUnicode(static_cast<unsigned char>(byte))));
    }
    const char *enterAlternate = tigetstr(const_cast<char *>("smcup"));
    alternateScreen_ = enterAlternate != nullptr &&
                       enterAlternate != reinterpret_cast<char *>(-1) && *enterAlternate != '\0';
  }

  int waitForKey(const Screen &screen) override {
    shown_ = screen;
    draw();
    for (;;) {
      leaveIfSignalled();
      wint_t key;
      int kind = wget_wch(stdscr, &key);
      leaveIfSignalled();
      if (kind == ERR) {
        if (terminalGone()) leave(SIGHUP);
        continue;
      }
      if (kind == KEY_CODE_YES) {
        if (key != KEY_RESIZE) return kOtherKey;
        // The emulator may have moved or dropped cells while resizing; repaint them all.
        clearok(curscr, TRUE);
        draw();
        continue;
      }
      if (key == kEscape) return swallowSequence() ? kOtherKey : kEscape;
      return toByte(key);
    }
  }

  void checkSignals() override { leaveIfSignalled(); }

  void finish(const Screen &screen) override {
    if (finished_) return;
    finished_ = true;
    leaveIfSignalled();
    shown_ = screen;
    draw();
    endwin();
    if (alternateScreen_) {
      // The full-screen frame went with the alternate screen; the last screen is written
      // again as text, so that it stays above the shell prompt.
      std::string text = frameAsText(screen);
      std::fwrite(text.data(), 1, text.size(), stdout);
    } else {
      // endwin left the cursor on the bottom row, over the frame; the prompt goes below it.
      std::fputc('\n', stdout);
    }
    std::fflush(stdout);
    delscreen(terminal_);
    restoreHandlers(handlers_);
  }

 private:
  void draw() {
    erase();
    if (LINES < Screen::kRows || COLS < Screen::kColumns) {
      drawHint();
    } else {
      cchar_t row[Screen::kColumns];
      for (int y = 1; y <= Screen::kRows; ++y) {
        for (int x = 1; x <= Screen::kColumns; ++x) row[x - 1] = glyphs_[shown_.cell(x, y)];
        // Copying cells leaves the cursor alone, so that the bottom right cell cannot scroll.
        mvadd_wchnstr(y - 1, 0, row, Screen::kColumns);
      }
      move(shown_.row() - 1, shown_.column() - 1);
    }
    refresh();
  }

  void drawHint() {
    std::vector<std::wstring> lines = wrapHint(COLS > 0 ? COLS : 1);
    int y = 0;
    for (; y < static_cast<int>(lines.size()) && y < LINES; ++y) {
      std::vector<cchar_t> cells;
      for (wchar_t glyph : lines[y]) cells.push_back(cellOf(showable(glyph)));
      mvadd_wchnstr(y, 0, cells.data(), static_cast<int>(cells.size()));
    }
    move(y < LINES ? y : 0, 0);
  }

  // After an Escape that curses could not read as a key: takes the rest of the sequence, so
  // that none of its bytes arrives as a key of its own. False for the Escape key alone.
  bool swallowSequence() {
    timeout(kEscapeMilliseconds);
    wint_t next;
    int first = wget_wch(stdscr, &next);
    int kind = first;
    if (first == OK && (next == L'[' || next == L'O')) {
      bool control = next == L'[';
      // A control sequence ends with a byte from '@' to '~'; after O a single byte follows.
      while ((kind = wget_wch(stdscr, &next)) == OK) {
        if (!control || (next >= 0x40 && next <= 0x7E)) break;
      }
    }
    // A resize is no part of the sequence; the redraw it asks for must not get lost.
    if (kind == KEY_CODE_YES && next == KEY_RESIZE) ungetch(KEY_RESIZE);
    timeout(kPollMilliseconds);
    return first != ERR;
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
    if (caughtSignal != 0) leave(caughtSignal);
  }

  [[noreturn]] void leave(int signal) {
    endwin();
    std::fflush(stdout);
    _exit(128 + signal);
  }

  SCREEN *terminal_;
  SavedHandlers handlers_;
  cchar_t glyphs_[256];
  bool alternateScreen_ = false;
  bool finished_ = false;
  Screen shown_;
};

}  // namespace

Frontend *startTerminal() {
  SavedHandlers handlers = installHandlers();
  SCREEN *terminal = newterm(nullptr, stdout, stdin);
  if (terminal == nullptr) {
    restoreHandlers(handlers);
    return nullptr;
  }
  set_term(terminal);
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  set_escdelay(kEscapeMilliseconds);
  timeout(kPollMilliseconds);
  // Lives as long as the process: finish() may be the last thing that runs.
  return new TerminalFrontend(terminal, handlers);
}

}  // namespace console
