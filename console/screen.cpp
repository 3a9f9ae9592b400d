// SPDX-License-Identifier: MIT
// The screen model's cells and its teletype cursor.
#include "console/screen.h"

#include <cstring>

namespace console {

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
  // Row 25 scrolls: the 24 lower rows move up over the top one, overlapping, hence memmove, and
  // the cursor stays on row 25.
  std::memmove(cells_[0], cells_[1], sizeof cells_ - sizeof cells_[0]);
  std::memset(cells_[kRows - 1], ' ', sizeof cells_[0]);
}

void Screen::put(unsigned char byte) {
  if (byte == '\n') {
    nextRow();
    return;
  }
  if (byte == '\t') {
    // Writes at least one blank: from column 9 it fills 9 to 16, and from column 73 the wrap to
    // column 1 ends the loop.
    do {
      put(static_cast<unsigned char>(' '));
    } while ((column_ - 1) % 8 != 0);
    return;
  }
  cells_[row_ - 1][column_ - 1] = byte;
  // The wrap comes at once, not with the next byte, so a line feed after 80 characters leaves a
  // blank row, and filling the last cell scrolls.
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
  for (size_t i = 0; i < length; ++i) put(static_cast<unsigned char>(text[i]));
}

int Screen::rowLength(int row) const {
  int end = kColumns;
  while (end > 0 && cell(end, row) == ' ') --end;
  return end;
}

std::vector<int> Screen::readableRows() const {
  std::vector<int> rows;
  bool blankBefore = false;
  for (int row = 1; row <= kRows; ++row) {
    if (rowLength(row) == 0) {
      // A gap is only noted here and written once a later row has text: text in rows 3 and 6 gives
      // 3, 0, 6.
      blankBefore = !rows.empty();
      continue;
    }
    if (blankBefore) rows.push_back(0);
    blankBefore = false;
    rows.push_back(row);
  }
  return rows;
}

bool Screen::sameCells(const Screen &other) const {
  // The cursor is not compared.
  return std::memcmp(cells_, other.cells_, sizeof cells_) == 0;
}

}  // namespace console
