// SPDX-License-Identifier: MIT
// The floor of the program's own stack, which the benchmark holds the start-up against: a C++
// program linked, as the program is, against libstdc++ and ncursesw as shared libraries, that
// sets the locale from the environment and reads the named file once, then ends. It sets only
// the character type, all a program needs to read and show text: the lowest such a floor can
// be, where the whole locale would read a file for every category.
//   floor_same_stack FILE
#include <curses.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <vector>

int main(int argc, char **argv) {
  if (argc != 2) return 2;
  std::setlocale(LC_CTYPE, "");
  int fd = open(argv[1], O_RDONLY);
  if (fd < 0) return 1;
  std::vector<char> block(1 << 16);
  ssize_t got;
  while ((got = read(fd, block.data(), block.size())) != 0) {
    if (got < 0 && errno != EINTR) return 1;
  }
  close(fd);
  // A call into ncursesw that needs no terminal, so that the linker keeps the library and the
  // loader must map and bind it.
  cchar_t cell;
  const wchar_t text[] = {L'x', L'\0'};
  return setcchar(&cell, text, A_NORMAL, 0, nullptr) == OK ? 0 : 1;
}
