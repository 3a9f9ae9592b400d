// SPDX-License-Identifier: MIT
// The check's block reader: the text mode's rules on large reads, lines split with memchr,
// empty lines counted a word at a time, and the holes of a sparse file (zero bytes, which hold
// no line end, carriage return or Ctrl-Z) counted from the file's map of its data.
#include "src/checklines.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "console/utf8.h"
#include "src/records.h"

Tblocklines::Tblocklines(int fd, bool utf8) : fd_(fd), utf8_(utf8) {
  struct stat status;
  size_ = fstat(fd, &status) == 0 ? status.st_size : 0;
}

// UTF-8 to CP437 in place, one byte a character, as the text mode converts it; a sequence cut
// by the end of the chunk waits in `carry_` for the next. Returns the length left.
size_t Tblocklines::decode(size_t length) {
  static const struct Twobyte {
    unsigned char byte[0x800];
    Twobyte() {
      for (char32_t c = 0; c < 0x800; ++c) byte[c] = cp437ofcharacter(c);
    }
  } twobyte;
  const auto *in = reinterpret_cast<const unsigned char *>(buffer_);
  size_t to = 0;
  size_t i = 0;
  // The end of a sequence begun in the chunk before.
  while (carried_ > 0 && i < length) {
    const unsigned char byte = in[i++];
    const char32_t c = sequence_.add(byte);
    if (c == utf8::kMore) continue;
    buffer_[to++] = static_cast<char>(c == utf8::kInvalid ? kStandIn : cp437ofcharacter(c));
    carried_ = 0;
  }
  while (i < length) {
    // ASCII eight bytes a step; while nothing has been converted, in place.
    size_t run = i;
    for (uint64_t word; run + 8 <= length; run += 8) {
      std::memcpy(&word, in + run, 8);
      if (word & 0x8080808080808080ull) break;
    }
    if (run > i) {
      if (to != i) std::memmove(buffer_ + to, buffer_ + i, run - i);
      to += run - i;
      i = run;
      continue;
    }
    const unsigned char byte = in[i];
    if (byte < 0x80) {
      buffer_[to++] = static_cast<char>(byte);
      ++i;
    } else if (byte >= 0xC2 && byte <= 0xDF && i + 1 < length && (in[i + 1] & 0xC0) == 0x80) {
      buffer_[to++] = static_cast<char>(twobyte.byte[((byte & 0x1F) << 6) | (in[i + 1] & 0x3F)]);
      i += 2;
    } else {
      // Longer sequences, and any cut by the chunk's end, the slow way.
      const char32_t c = sequence_.add(byte);
      ++i;
      if (c == utf8::kMore) {
        carried_ = 1;
        while (i < length) {
          const char32_t more = sequence_.add(in[i++]);
          if (more == utf8::kMore) continue;
          buffer_[to++] =
              static_cast<char>(more == utf8::kInvalid ? kStandIn : cp437ofcharacter(more));
          carried_ = 0;
          break;
        }
      } else {
        buffer_[to++] = static_cast<char>(c == utf8::kInvalid ? kStandIn : cp437ofcharacter(c));
      }
    }
  }
  return to;
}

bool Tblocklines::fill() {
  if (pos_ < length_) return true;
  pos_ = length_ = 0;
  while (!atend_) {
    ssize_t got = pread(fd_, buffer_, sizeof buffer_, offset_);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      error_ = got < 0;
      atend_ = true;
      break;
    }
    const bool first = offset_ == 0;
    offset_ += got;
    size_t kept = static_cast<size_t>(got);
    const void *ctrlz = std::memchr(buffer_, 0x1A, kept);
    if (ctrlz != nullptr) {
      kept = static_cast<size_t>(static_cast<const char *>(ctrlz) - buffer_);
      atend_ = true;
    }
    // A byte-order mark at the start of a UTF-8 text is dropped.
    size_t from = 0;
    if (utf8_ && first && kept >= 3 && std::memcmp(buffer_, "\xEF\xBB\xBF", 3) == 0) from = 3;
    if (from > 0) {
      std::memmove(buffer_, buffer_ + from, kept - from);
      kept -= from;
    }
    // Carriage returns are dropped wherever they stand.
    if (std::memchr(buffer_, '\r', kept) != nullptr) {
      size_t to = 0;
      for (size_t from = 0; from < kept; ++from) {
        if (buffer_[from] != '\r') buffer_[to++] = buffer_[from];
      }
      kept = to;
    }
    if (utf8_) kept = decode(kept);
    if (kept > 0) {
      length_ = kept;
      last_ = buffer_[kept - 1];
      return true;
    }
  }
  // The end: a last line without a line end gets one, and an empty text is one empty line.
  if (closed_) return false;
  closed_ = true;
  if (last_ == '\n') return false;
  buffer_[0] = '\n';
  length_ = 1;
  last_ = '\n';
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
    if (length > kMaxLineLength && !atend_ && offset_ < size_ && carried_ == 0) {
      off_t data = lseek(fd_, offset_, SEEK_DATA);
      if (data < 0 && errno == ENXIO) data = size_;
      if (data > offset_) {
        length += data - offset_;
        offset_ = data;
        last_ = 0;
      }
    }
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
  Tfilecheck check;
  check.report = report;
  check.context = context;
  return checklines(dat, check);
}
