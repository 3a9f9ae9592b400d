// SPDX-License-Identifier: MIT
// The screen model: 80 x 25 cells of CP437 bytes and a teletype cursor.
#pragma once

#include <cstddef>
#include <vector>

namespace console {

class Screen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  Screen() { clear(); }

  // Every cell blank, the cursor at column 1, row 1.
  void clear();
  // Columns and rows count from 1; a move outside the screen is ignored.
  void moveTo(int column, int row);
  int column() const { return column_; }
  int row() const { return row_; }

  // A line feed goes to column 1 of the next row, a tab to the next column 8k+1; every other
  // byte is stored in its cell. Writing into column 80 and leaving row 25 wrap and scroll.
  void put(unsigned char byte);
  void put(const char *text);
  // The `length` bytes at `text`, as put byte by byte would write them.
  void put(const char *text, size_t length);

  unsigned char cell(int column, int row) const { return cells_[row - 1][column - 1]; }
  // The row's 80 cells, column 1 first.
  const unsigned char *cells(int row) const { return cells_[row - 1]; }
  // The columns of the row up to its last that is not blank; 0 for a blank row.
  int rowLength(int row) const;
  // The rows to write when the screen is put down as text as short as it can be read: blank
  // rows at the top and foot left out, every run of blank rows inside cut to one, given as 0.
  std::vector<int> readableRows() const;

  bool sameCells(const Screen &other) const;

 private:
  void nextRow();

  unsigned char cells_[kRows][kColumns];
  int column_ = 1;
  int row_ = 1;
};

}  // namespace console
