// SPDX-License-Identifier: MIT
// The seams through which the question file is read, and its identity.
#include "src/questionfile/fileidentity.h"

#include <unistd.h>

#include <cerrno>

// Routes status and byte reads through two replaceable function pointers, which default to fstat
// and pread, and builds the retrying read and the identity test on them.
int (*statfile)(int fd, struct stat *status) = fstat;
ssize_t (*readfile)(int fd, void *into, size_t room, off_t offset) = pread;

ssize_t readat(int fd, void *into, size_t room, off_t offset) {
  ssize_t got;
  do {
    // Only EINTR repeats the call; a short count or 0 at the end goes back as it is.
    got = readfile(fd, into, room, offset);
  } while (got < 0 && errno == EINTR);
  return got;
}

bool sameidentity(const Tidentity &before, const Tidentity &now) {
  return before.device == now.device && before.inode == now.inode && before.size == now.size &&
         before.modified.tv_sec == now.modified.tv_sec &&
         before.modified.tv_nsec == now.modified.tv_nsec;
}

bool identify(int fd, Tidentity &identity) {
  struct stat status;
  if (statfile(fd, &status) != 0) return false;
  identity = {status.st_dev, status.st_ino, status.st_size, status.st_mtim};
  // A directory or pipe gives false although `identity` is already filled in; a failed status call
  // leaves it untouched.
  return S_ISREG(status.st_mode);
}
