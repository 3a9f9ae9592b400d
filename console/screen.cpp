// SPDX-License-Identifier: MIT
// The screen model: 80 x 25 cells and a cursor that prints like a teletype (line feed, tab,
// wrap after column 80, scroll below row 25).
#include "console/screen.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "text/cp437.h"

namespace console {

namespace {

// Where the first line feed or tab stands among the `length` bytes at `text`; `length` where
// none does. The two are neighbours, 9 and 10, so one unsigned comparison finds either.
size_t firstControl(const unsigned char *text, size_t length) {
  size_t at = 0;
#if defined(__SSE2__)
  if (length >= 16) {
    auto controls = [text](size_t from) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + from));
      return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
          _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')))));
    };
    for (; at + 16 <= length; at += 16) {
      if (unsigned found = controls(at)) return at + static_cast<size_t>(__builtin_ctz(found));
    }
    // The last bytes in a block that ends with the text and overlaps the ones seen, which
    // held neither.
    if (at == length) return length;
    unsigned found = controls(length - 16);
    return found != 0 ? length - 16 + static_cast<size_t>(__builtin_ctz(found)) : length;
  }
#endif
  for (; at < length; ++at) {
    if (static_cast<unsigned char>(text[at] - '\t') < 2) return at;
  }
  return length;
}

}  // namespace

void Screen::clear() {
  std::memset(cells_, ' ', sizeof cells_);
  column_ = 1;
  row_ = 1;
}

void Screen::moveTo(int column, int row) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  column_ = column;
  row_ = row;
}

void Screen::nextRow() {
  column_ = 1;
  if (row_ < kRows) {
    ++row_;
    return;
  }
  std::memmove(cells_[0], cells_[1], sizeof cells_ - sizeof cells_[0]);
  std::memset(cells_[kRows - 1], ' ', sizeof cells_[0]);
}

void Screen::put(unsigned char byte) {
  if (byte == '\n') {
    nextRow();
    return;
  }
  if (byte == '\t') {
    do {
      put(static_cast<unsigned char>(' '));
    } while ((column_ - 1) % 8 != 0);
    return;
  }
  cells_[row_ - 1][column_ - 1] = byte;
  if (column_ == kColumns) {
    nextRow();
  } else {
    ++column_;
  }
}

void Screen::put(const char *text) {
  put(text, std::strlen(text));
}

void Screen::put(const char *text, size_t length) {
  const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
  const unsigned char *end = p + length;
  while (p < end) {
    if (*p == '\n' || *p == '\t') {
      put(*p++);
      continue;
    }
    // The bytes up to the next line feed or tab, the end of the text or the end of the row go
    // into their cells at once.
    const int cellsLeft = kColumns - column_ + 1;
    size_t room = static_cast<size_t>(cellsLeft);
    size_t most = std::min(room, static_cast<size_t>(end - p));
    size_t n = firstControl(p, most);
    std::memcpy(&cells_[row_ - 1][column_ - 1], p, n);
    p += n;
    if (n == room) {
      nextRow();
    } else {
      column_ += static_cast<int>(n);
    }
  }
}

int Screen::rowLength(int row) const {
  // Eight blank cells at a time from the end, for a screen is mostly blank to the right.
  static_assert(kColumns % 8 == 0, "a row is whole words of eight cells");
  constexpr uint64_t kBlanks = 0x2020202020202020u;
  const unsigned char *cells = cells_[row - 1];
  int end = kColumns;
  for (uint64_t word; end > 0; end -= 8) {
    std::memcpy(&word, cells + end - 8, 8);
    if (word != kBlanks) break;
  }
  while (end > 0 && cells[end - 1] == ' ') --end;
  return end;
}

Screen::RowList Screen::readableRows() const {
  RowList rows;
  bool blankBefore = false;
  for (int row = 1; row <= kRows; ++row) {
    if (rowLength(row) == 0) {
      blankBefore = !rows.empty();
      continue;
    }
    if (blankBefore) rows.push_back(0);
    blankBefore = false;
    rows.push_back(row);
  }
  return rows;
}

std::string Screen::rowText(int row) const {
  const int end = rowLength(row);
  std::string text;
  for (int column = 1; column <= end; ++column) {
    appendUtf8(text, cp437ToUnicode(cell(column, row)));
  }
  return text;
}

bool Screen::sameCells(const Screen &other) const {
  return std::memcmp(cells_, other.cells_, sizeof cells_) == 0;
}

}  // namespace console
