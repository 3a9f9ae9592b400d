// SPDX-License-Identifier: MIT
// The line reader: a character at a time from a buffer filled by large reads. The digests of
// the blocks are fed from the buffer before it is filled again; a line that may still open a
// block (it has given no character yet, so holds carriage returns at most) is held back, so
// that its bytes go into the block it opens.
#include "src/questionfile/linereader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "text/cp437.h"

namespace {

constexpr unsigned char kCtrlZ = 0x1A;
constexpr unsigned char kInverseQuestionMark = 0xA8;  // '¿' in CP437

// Follows the bytes just read with the UTF-8 test.
void sniff(Tlinereader &r, const unsigned char *bytes, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    r.beyondascii |= bytes[i] >= 0x80;
    if (r.sniffer.add(bytes[i]) == utf8::kInvalid) {
      r.valid = false;
      return;
    }
  }
}

// Reads the next bytes into the buffer; false at the end of the text or on a failed read.
bool read(Tlinereader &r) {
  if (r.textended || r.failed) return false;
  feeddigest(r, r.blocks != nullptr && !r.lineopened ? r.linestart : r.bufferstart + r.end);
  r.bufferstart += static_cast<off_t>(r.end);
  r.pos = r.end = 0;
  if (r.notice != nullptr) r.notice();
  size_t room = r.room;
  // A round's block is read to its end and no further: a block that fits one read is one.
  if (r.digest != nullptr && r.blocks == nullptr && r.bufferstart < r.digestend) {
    room =
        static_cast<size_t>(std::min<off_t>(static_cast<off_t>(room), r.digestend - r.bufferstart));
  }
  const ssize_t got = readat(r.fd, r.raw, room, r.bufferstart);
  if (got < 0) {
    r.failed = true;
    r.error = errno;
    return false;
  }
  size_t length = static_cast<size_t>(got);
  const void *ctrlz = std::memchr(r.raw, kCtrlZ, length);
  if (got == 0 || ctrlz != nullptr) r.textended = true;
  if (ctrlz != nullptr) {
    length = static_cast<size_t>(static_cast<const unsigned char *>(ctrlz) - r.raw);
  }
  // A byte-order mark at the start: no text in UTF-8, and in the file's bytes a mark that the
  // start-up pass takes off line 1 where the file turns out to be UTF-8.
  if (r.bufferstart == 0 && length >= 3 && std::memcmp(r.raw, "\xEF\xBB\xBF", 3) == 0) {
    r.byteordermark = true;
    if (r.decode) r.pos = 3;
  }
  if (!r.decode && r.valid) sniff(r, r.raw, length);
  r.end = length;
  return true;
}

// Bytes in the buffer, read where it is used up; false at the end of the text or on a failed
// read.
bool refill(Tlinereader &r) {
  while (r.pos == r.end) {
    if (!read(r)) return false;
  }
  return true;
}

// The next character of the text, carriage returns dropped; -1 at its end.
int nextcharacter(Tlinereader &r) {
  for (;;) {
    if (r.pos == r.end && !refill(r)) return -1;
    const unsigned char byte = r.raw[r.pos++];
    if (!r.decode) {
      if (byte == '\r') continue;
      return byte;
    }
    const char32_t c = r.decoder.add(byte);
    if (c == utf8::kMore) continue;
    // Valid when the file was opened; had it changed since, a broken sequence gives one
    // stand-in and never more than one byte.
    if (c == utf8::kInvalid) return kInverseQuestionMark;
    if (c == '\r') continue;
    return cp437ofcharacter(c);
  }
}

// Passes over a hole of a sparse file that comes next, unread: zero bytes, no line end,
// carriage return or Ctrl-Z; returns its length, 0 where none comes. Not where bytes are
// digested, nor inside a character.
off_t skiphole(Tlinereader &r) {
  if (r.digest != nullptr || r.pos < r.end || r.textended || r.failed || r.decoder.inside() ||
      (r.valid && r.sniffer.inside())) {
    return 0;
  }
  const off_t at = r.bufferstart + static_cast<off_t>(r.end);
  const off_t hole = holeat(r.fd, at, r.size);
  if (hole == 0) return 0;
  r.bufferstart = at + hole;
  r.pos = r.end = 0;
  return hole;
}

// A question line below the top opens a block, for the first kMaxQuestions of them.
void openblock(Tlinereader &r, off_t at) {
  Tblocks &blocks = *r.blocks;
  if (at == 0 || blocks.count >= kMaxQuestions) return;
  feeddigest(r, at);
  blocks.digest[blocks.count++] = r.digest->value();
  blocks.start[blocks.count] = at;
  *r.digest = Tdigest();
}

}  // namespace

off_t holeat(int fd, off_t at, off_t size) {
  if (at >= size) return 0;
  off_t data = lseek(fd, at, SEEK_DATA);
  if (data < 0 && errno == ENXIO) data = size;
  return data > at ? data - at : 0;
}

void startreading(Tlinereader &r, off_t at) {
  r.bufferstart = r.linestart = r.digested = at;
  r.pos = r.end = 0;
  r.textended = r.finished = r.anything = r.lineopened = false;
  r.byteordermark = false;
  r.decoder = utf8::Decoder();
  r.sniffer = utf8::Decoder();
  r.valid = true;
  r.beyondascii = false;
  r.failed = false;
  r.error = 0;
}

off_t readposition(const Tlinereader &r) {
  return r.bufferstart + static_cast<off_t>(r.pos);
}

void feeddigest(Tlinereader &r, off_t upto) {
  if (r.digest == nullptr) return;
  if (r.blocks == nullptr) upto = std::min(upto, r.digestend);
  // Bytes held back that have left the buffer are a line's carriage returns.
  static const unsigned char kReturns[] = "\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r\r";
  while (r.digested < std::min(upto, r.bufferstart)) {
    const off_t n =
        std::min<off_t>(sizeof kReturns - 1, std::min(upto, r.bufferstart) - r.digested);
    r.digest->add(kReturns, static_cast<size_t>(n));
    r.digested += n;
  }
  if (upto > r.digested) {
    r.digest->add(r.raw + (r.digested - r.bufferstart), static_cast<size_t>(upto - r.digested));
    r.digested = upto;
  }
}

long long readline(Tlinereader &r, char *text, size_t keep, long long most) {
  auto ended = [&](long long length) {
    std::memset(text + std::min<long long>(std::max<long long>(length, 0), keep), 0, 3);
    return length;
  };
  if (r.finished) return ended(-1);
  r.lineopened = false;
  long long length = 0;
  for (;;) {
    const int c = nextcharacter(r);
    if (c < 0) break;
    r.anything = true;
    if (!r.lineopened) {
      r.lineopened = true;
      if (r.blocks != nullptr && c == '?') openblock(r, r.linestart);
    }
    if (c == '\n') {
      r.lineopened = false;
      r.linestart = readposition(r);
      return ended(length);
    }
    if (length < static_cast<long long>(keep)) text[length] = static_cast<char>(c);
    if (++length > most) return ended(length);
    // A line already too long to keep: a hole ahead is zero bytes of it, counted unread.
    if (length > static_cast<long long>(keep)) length += skiphole(r);
  }
  r.finished = true;
  // The end: a last line without a line end is a line, and an empty text one empty line.
  if (r.failed || (length == 0 && r.anything)) return ended(-1);
  return ended(length);
}

long skipemptylines(Tlinereader &r, long most) {
  // Line feeds and carriage returns are bytes of their own in either encoding. A carriage
  // return after the last line feed is dropped, and the line it belongs to begins before it.
  long skipped = 0;
  while (skipped < most && !r.finished && !r.decoder.inside()) {
    if (r.pos == r.end && !refill(r)) {
      if (r.anything || r.failed) break;
      // An empty text is one empty line.
      r.finished = true;
      return 1;
    }
    const unsigned char byte = r.raw[r.pos];
    if (byte != '\n' && byte != '\r') break;
    ++r.pos;
    if (byte == '\n') {
      ++skipped;
      r.anything = true;
      r.linestart = readposition(r);
    }
  }
  return skipped;
}

void closeblocks(Tlinereader &r) {
  Tblocks &blocks = *r.blocks;
  const off_t textend = r.bufferstart + static_cast<off_t>(r.end);
  feeddigest(r, textend);
  blocks.digest[blocks.count++] = r.digest->value();
  blocks.start[blocks.count] = textend;
}
