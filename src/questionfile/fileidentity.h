// SPDX-License-Identifier: MIT
// The question file's bytes and identity: how they are read (a seam for the tests), the status
// that tells a file from another, and the digest that tells two versions of its bytes apart.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>

// The size of every read from the question file.
constexpr size_t kTextChunk = 1 << 16;

// How the file's status and bytes are read, a seam as the clock is: tests put stand-ins here.
extern int (*statfile)(int fd, struct stat *status);
extern ssize_t (*readfile)(int fd, void *into, size_t room, off_t offset);

// Reads up to `room` bytes at `offset`, again after an interrupted call; -1 on an error.
ssize_t readat(int fd, void *into, size_t room, off_t offset);

// What tells the file apart from another or from itself after a write.
struct Tidentity {
  dev_t device;
  ino_t inode;
  off_t size;
  timespec modified;
};

// The identity of the file of `fd`; false where it cannot be had or is no plain file.
bool identify(int fd, Tidentity &identity);

// Whether `now` is still the file of `before`, the cheap first test: a write changes the
// modification time (put back, the blocks' digests catch it); the change time is left out, for
// chmod, ln, touch -a or a rename set it and leave the bytes alone.
bool sameidentity(const Tidentity &before, const Tidentity &now);

// A digest of bytes in pieces of any size, 32 bytes a step in four independent lanes: it tells
// two versions of a block of a file edited in place apart, at about the start-up pass's speed.
struct Tdigest {
  static constexpr size_t kBlock = 32;
  uint64_t lane[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                      0x27D4EB2F165667C5ull};
  uint64_t length = 0;
  unsigned char pending[kBlock];
  size_t waiting = 0;

  static uint64_t mix(uint64_t state, uint64_t word) {
    state ^= word * 0xC2B2AE3D27D4EB4Full;
    return ((state << 31) | (state >> 33)) * 0x9E3779B185EBCA87ull;
  }
  // A whole block into the lanes.
  void block(const unsigned char *bytes) {
    for (int k = 0; k < 4; ++k) {
      uint64_t word;
      std::memcpy(&word, bytes + 8 * k, 8);
      lane[k] = mix(lane[k], word);
    }
  }
  void add(const unsigned char *bytes, size_t n) {
    length += n;
    while (n > 0) {
      const size_t take = std::min(n, kBlock - waiting);
      std::memcpy(pending + waiting, bytes, take);
      waiting += take;
      bytes += take;
      n -= take;
      if (waiting < kBlock) return;
      block(pending);
      waiting = 0;
    }
  }
  uint64_t value() const {
    Tdigest last = *this;
    std::memset(last.pending + last.waiting, 0, kBlock - last.waiting);
    last.block(last.pending);
    uint64_t state = mix(length, last.lane[0]);
    for (int k = 1; k < 4; ++k) state = mix(state, last.lane[k]);
    return state ^ (state >> 29);
  }
};
