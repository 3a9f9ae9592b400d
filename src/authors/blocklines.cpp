// SPDX-License-Identifier: MIT
// The check's readers. The block reader applies the text mode's rules to large reads, splits
// lines with memchr, counts empty lines a word at a time, and counts the holes of a sparse file
// (zero bytes: no line end, carriage return or Ctrl-Z) from the file's map of its data.
#include "src/authors/blocklines.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "src/records.h"

Tblocklines::Tblocklines(int fd, bool utf8) {
  struct stat status;
  size_ = fstat(fd, &status) == 0 ? status.st_size : 0;
  source_.fd = fd;
  source_.utf8 = utf8;
  source_.raw = raw_;
  source_.rawsize = sizeof raw_;
  source_.restart(0);
}

bool Tblocklines::fill() {
  if (pos_ < length_) return true;
  pos_ = length_ = 0;
  const ssize_t got = readtext(source_, buffer_, sizeof buffer_);
  if (got < 0) error_ = true;
  if (got <= 0) return false;
  length_ = static_cast<size_t>(got);
  return true;
}

long long Tblocklines::next(char *text) {
  long long length = 0;
  bool any = false;
  for (;;) {
    if (!fill()) break;
    any = true;
    const char *start = buffer_ + pos_;
    const size_t room = length_ - pos_;
    const char *feed = static_cast<const char *>(std::memchr(start, '\n', room));
    const size_t take = feed ? static_cast<size_t>(feed - start) : room;
    if (length < kMaxLineLength) {
      const size_t copy = std::min<size_t>(take, static_cast<size_t>(kMaxLineLength - length));
      std::memcpy(text + length, start, copy);
    }
    length += static_cast<long long>(take);
    pos_ += take;
    if (feed != nullptr) {
      ++pos_;
      break;
    }
    // A line already too long: a hole ahead is zero bytes of it, counted without a read.
    if (length > kMaxLineLength) length += source_.skiphole(size_);
  }
  if (!any) {
    std::memset(text, 0, 3);
    return -1;
  }
  std::memset(text + std::min<long long>(length, kMaxLineLength), 0, 3);
  return length;
}

long Tblocklines::skipempty(long most) {
  long skipped = 0;
  while (skipped < most && fill()) {
    const char *bytes = buffer_ + pos_;
    size_t room = std::min<size_t>(length_ - pos_, static_cast<size_t>(most - skipped));
    size_t i = 0;
    constexpr uint64_t kFeeds = 0x0A0A0A0A0A0A0A0Aull;
    while (i + 8 <= room) {
      uint64_t word;
      std::memcpy(&word, bytes + i, 8);
      if (word != kFeeds) break;
      i += 8;
    }
    while (i < room && bytes[i] == '\n') ++i;
    pos_ += i;
    skipped += static_cast<long>(i);
    if (i < room || pos_ < length_) break;
  }
  return skipped;
}

bool checklines(Tquestionfile *dat, Tfilecheck &check) {
  FILE *text = wholetext(dat);
  std::rewind(text);
  char line[kLineBuffer];
  long number = 0;
  long long length;
  while (!check.failed && (length = readtextline(text, line)) >= 0) {
    checktextline(check, line, length, ++number);
  }
  if (std::ferror(text)) return false;
  checkend(check);
  std::rewind(text);
  return true;
}

bool listfaults(Tquestionfile *dat, void (*report)(void *context, long line, const char *reason),
                void *context) {
  // The line rules hand over each fault as a value; these callers want its text.
  struct Textreport {
    void (*report)(void *context, long line, const char *reason);
    void *context;
  } text{report, context};
  Tfilecheck check;
  check.report = [](void *to, long line, Tfault fault) {
    char reason[kReasonSize];
    faultreason(fault, reason);
    const Textreport &text = *static_cast<const Textreport *>(to);
    text.report(text.context, line, reason);
  };
  check.context = &text;
  return checklines(dat, check);
}
