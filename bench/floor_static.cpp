// SPDX-License-Identifier: MIT
// The lowest floor the benchmark holds the start-up against: a program linked statically, so
// that the loader has nothing to map, that reads the named file once and ends.
//   floor_static FILE
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

int main(int argc, char **argv) {
  if (argc != 2) return 2;
  int fd = open(argv[1], O_RDONLY);
  if (fd < 0) return 1;
  static char block[1 << 16];
  ssize_t got;
  while ((got = read(fd, block, sizeof block)) != 0) {
    if (got < 0 && errno != EINTR) return 1;
  }
  return close(fd) == 0 ? 0 : 1;
}
