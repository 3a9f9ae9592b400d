// SPDX-License-Identifier: MIT
// The check's reader over the program's line reader.
#include "src/authors/blocklines.h"

#include <sys/stat.h>

Tblocklines::Tblocklines(int fd, bool utf8) {
  struct stat status;
  reader_.fd = fd;
  reader_.decode = utf8;
  // Its size bounds the holes of a sparse file, which are counted unread.
  reader_.size = fstat(fd, &status) == 0 ? status.st_size : 0;
  reader_.raw = raw_;
  reader_.room = sizeof raw_;
  startreading(reader_, 0);
}

long long Tblocklines::next(char *text) {
  return readline(reader_, text, kMaxLineLength);
}

long Tblocklines::skipempty(long most) {
  return skipemptylines(reader_, most);
}
