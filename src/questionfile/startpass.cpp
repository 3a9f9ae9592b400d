// SPDX-License-Identifier: MIT
// The start-up pass. Lines are found with memchr, carriage returns looked for once a chunk and
// then only in the lines of a chunk that has one, runs of empty lines between question blocks
// counted a word at a time, and the bytes tested and the fields measured in bulk (textscan).
#include "src/questionfile/startpass.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "src/questionfile/fileidentity.h"
#include "src/questionfile/linerules.h"
#include "src/questionfile/textscan.h"

namespace {

// A line of up to this many bytes besides carriage returns may be short enough in UTF-8: 510
// characters of up to four bytes, and a byte-order mark.
constexpr size_t kMaxLineBytes = 4 * kMaxLineLength + 3;

enum { kCp437, kUtf8 };

struct Tpass {
  Tfilecheck checks[2];
  // Until the first byte beyond ASCII both encodings see the same lines: the UTF-8 check is the
  // CP437 one, and is made a check of its own there.
  bool mirrored = true;
  Tfilecheck &check(int encoding) { return checks[mirrored ? kCp437 : encoding]; }
  const Tfilecheck &check(int encoding) const { return checks[mirrored ? kCp437 : encoding]; }
  void endmirror() {
    if (!mirrored) return;
    checks[kUtf8] = checks[kCp437];
    mirrored = false;
  }
  bool utf8possible = true;
  Tutf8decoder decoder;
  bool byteordermark = false;
  bool linequestion1[2] = {false, false};  // whether line 1 begins with '?'
  long questionsbelow = 0;                 // lines below line 1 that begin with '?'
  off_t *question = nullptr;               // where those begin, the first kMaxQuestions
  bool stopped = false;                    // refused in both encodings alike: no need to go on
  bool linesdone = false;                  // refused in both: the lines need no more work
  bool chunkbeyondascii = true;            // the chunk being read has a byte from 0x80 on
  bool chunkreturns = true;                // the rest of the chunk has a carriage return
  long number = 0;                         // lines done
  // The line being read.
  off_t start = 0;
  unsigned long long bytes = 0;  // besides carriage returns
  unsigned long long continuations = 0;
  int first = -1;  // its first byte besides carriage returns
  bool copying = false;
  size_t copied = 0;
  char copy[kMaxLineBytes + 3];  // its bytes besides carriage returns, where its fields count

  bool active(int encoding) const {
    return !check(encoding).failed && (encoding == kCp437 || utf8possible);
  }
  // Whether a run of empty lines here changes nothing but the count.
  bool betweenblocks() const {
    return number > 0 && bytes == 0 && (!active(kCp437) || blocksclosed(check(kCp437))) &&
           (!active(kUtf8) || blocksclosed(check(kUtf8)));
  }
};

void startline(Tpass &scan, off_t at) {
  scan.start = at;
  scan.bytes = scan.continuations = 0;
  scan.first = -1;
  scan.copied = 0;
  long next = scan.number + 1;
  scan.copying = (scan.active(kCp437) && wantsfields(scan.check(kCp437), next)) ||
                 (scan.active(kUtf8) && wantsfields(scan.check(kUtf8), next));
}

void addsegment(Tpass &scan, const unsigned char *bytes, size_t length) {
  if (length == 0) return;
  const unsigned char *cr =
      scan.chunkreturns ? static_cast<const unsigned char *>(std::memchr(bytes, '\r', length))
                        : nullptr;
  size_t crs = 0;
  for (const unsigned char *end = bytes + length; cr != nullptr;) {
    ++crs;
    ++cr;
    cr = static_cast<const unsigned char *>(std::memchr(cr, '\r', end - cr));
  }
  if (scan.first < 0 && crs < length) {
    size_t i = 0;
    while (bytes[i] == '\r') ++i;
    scan.first = bytes[i];
  }
  scan.bytes += length - crs;
  if (scan.utf8possible && scan.chunkbeyondascii) {
    scan.continuations += countcontinuations(bytes, length);
  }
  if (!scan.copying || scan.copied > kMaxLineBytes) return;
  if (crs == 0) {
    size_t take = std::min(length, kMaxLineBytes + 1 - scan.copied);
    std::memcpy(scan.copy + scan.copied, bytes, take);
    scan.copied += take;
    return;
  }
  for (size_t i = 0; i < length && scan.copied <= kMaxLineBytes; ++i) {
    if (bytes[i] != '\r') scan.copy[scan.copied++] = static_cast<char>(bytes[i]);
  }
}

void finishline(Tpass &scan, off_t next) {
  long number = ++scan.number;
  if (scan.copying) std::memset(scan.copy + std::min(scan.copied, kMaxLineBytes), 0, 3);
  // Without bytes beyond ASCII the fields measure the same in both encodings.
  int measured = -1;
  Tcheckedline fields = {};
  for (int encoding : {kCp437, kUtf8}) {
    if (encoding == kUtf8 && scan.mirrored) {
      scan.linequestion1[kUtf8] = scan.linequestion1[kCp437];
      continue;
    }
    if (!scan.active(encoding)) continue;
    Tfilecheck &check = scan.check(encoding);
    bool utf8 = encoding == kUtf8;
    size_t skip = utf8 && number == 1 && scan.byteordermark ? 3 : 0;
    Tcheckedline line = {number, 0, scan.bytes, 0, 0};
    line.first = static_cast<char>(scan.first < 0 ? 0 : scan.first);
    if (utf8) line.length = scan.bytes - scan.continuations - (skip ? 1 : 0);
    if (skip) line.first = scan.copied > skip ? scan.copy[skip] : '\0';
    if (wantsfields(check, number) && scan.copied <= kMaxLineBytes) {
      bool same = measured >= 0 && skip == 0 && (scan.continuations == 0 || measured == encoding);
      if (!same) {
        measurefast(scan.copy + skip, scan.copied - skip, utf8, fields);
        measured = skip == 0 ? encoding : -1;
      }
      line.fields = fields.fields;
      line.longestfield = fields.longestfield;
    }
    checkline(check, line);
    if (number == 1) scan.linequestion1[encoding] = line.first == '?';
  }
  if (number > 1 && scan.first == '?') {
    if (scan.questionsbelow < kMaxQuestions) scan.question[scan.questionsbelow] = scan.start;
    if (scan.questionsbelow <= kMaxQuestions) ++scan.questionsbelow;
  }
  const Tfilecheck &cp437 = scan.check(kCp437);
  const Tfilecheck &utf8 = scan.check(kUtf8);
  scan.stopped = cp437.failed && (!scan.utf8possible || (utf8.failed && utf8.fault == cp437.fault &&
                                                         utf8.faultline == cp437.faultline));
  // Refused in both, for different reasons: only the encoding is still to be found.
  scan.linesdone = !scan.active(kCp437) && !scan.active(kUtf8);
  startline(scan, next);
}

// Counts a run of empty lines (line feeds and carriage returns) from `i` on at once; returns
// where the line after the run's last line feed begins.
size_t skipemptylines(Tpass &scan, const unsigned char *bytes, size_t i, size_t length,
                      off_t base) {
  constexpr uint64_t kLineFeeds = 0x0A0A0A0A0A0A0A0Aull;
  constexpr uint64_t kReturns = 0x0D0D0D0D0D0D0D0Dull;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  size_t j = i;
  unsigned long long feeds = 0;
  for (; j + 8 <= length; j += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + j, 8);
    uint64_t feed = zerobytes(word ^ kLineFeeds);
    if ((feed | zerobytes(word ^ kReturns)) != kHigh) break;
    feeds += counttopbits(feed);
  }
  for (; j < length && (bytes[j] == '\n' || bytes[j] == '\r'); ++j) feeds += bytes[j] == '\n';
  if (feeds == 0) return i;
  while (bytes[j - 1] != '\n') --j;  // the carriage returns behind belong to the next line
  scan.number += static_cast<long>(feeds);
  startline(scan, base + static_cast<off_t>(j));
  return j;
}

void scanchunk(Tpass &scan, const unsigned char *bytes, size_t length, off_t base) {
  size_t i = 0;
  bool returnssought = false;
  while (i < length && !scan.stopped && !scan.linesdone) {
    if (scan.betweenblocks() && (bytes[i] == '\n' || bytes[i] == '\r')) {
      i = skipemptylines(scan, bytes, i, length, base);
      if (i == length) break;
    }
    if (!returnssought) {
      // One search of the rest of the chunk spares one in each of its lines where it has none;
      // made at its first line that is not empty, so that a run of empty lines goes without.
      scan.chunkreturns = std::memchr(bytes + i, '\r', length - i) != nullptr;
      returnssought = true;
    }
    const void *feed = std::memchr(bytes + i, '\n', length - i);
    size_t end = feed ? static_cast<const unsigned char *>(feed) - bytes : length;
    addsegment(scan, bytes + i, end - i);
    // A line this long is refused in either encoding, whatever follows in it.
    if (scan.bytes > kMaxLineBytes) return finishline(scan, base + static_cast<off_t>(end));
    if (feed == nullptr) break;
    i = end + 1;
    finishline(scan, base + static_cast<off_t>(i));
  }
}

// The digests of the blocks, made beside the pass. A block's start is known once its '?' line
// is read to its end, so the bytes of a line begun in the chunk before are read again.
struct Tblockdigests {
  int fd;
  Tblocks &blocks;
  Tdigest current;
  off_t fed = 0;  // the bytes before this are in a digest
  long recorded = 0;

  Tblockdigests(int from, Tblocks &into) : fd(from), blocks(into) {
    blocks.count = 0;
    blocks.start[0] = 0;
  }

  // Up to `upto`, the chunk `bytes` of `length` read at `base` in hand; false on a read error.
  bool feed(off_t upto, const unsigned char *bytes, size_t length, off_t base) {
    unsigned char again[1024];
    while (fed < upto && fed < base) {
      size_t room = static_cast<size_t>(std::min<off_t>(sizeof again, std::min(upto, base) - fed));
      ssize_t got = readat(fd, again, room, fed);
      if (got <= 0) return false;
      current.add(again, static_cast<size_t>(got));
      fed += got;
    }
    if (fed < upto) {
      const off_t end = std::min<off_t>(upto, base + static_cast<off_t>(length));
      current.add(bytes + (fed - base), static_cast<size_t>(end - fed));
      fed = end;
    }
    return true;
  }

  void close(off_t next) {
    blocks.digest[blocks.count++] = current.value();
    blocks.start[blocks.count] = next;
    current = Tdigest();
  }

  // After the chunk: the blocks that begin in what has been read, and the bytes up to the line
  // being read.
  bool follow(const Tpass &scan, const unsigned char *bytes, size_t length, off_t base) {
    long known = std::min<long>(scan.questionsbelow, kMaxQuestions);
    for (; recorded < known; ++recorded) {
      if (!feed(scan.question[recorded], bytes, length, base)) return false;
      close(scan.question[recorded]);
    }
    return feed(std::min<off_t>(scan.start, base + static_cast<off_t>(length)), bytes, length,
                base);
  }
};

}  // namespace

bool startpass(int fd, unsigned char *chunk, Tstartup &record, Tblocks &blocks) {
  Tblockdigests digests(fd, blocks);
  record.encodingknown = false;
  record.utf8 = false;
  Tpass scan;
  off_t below[kMaxQuestions];
  scan.question = below;
  startline(scan, 0);
  off_t offset = 0;
  off_t textend = 0;
  bool ctrlz = false;
  while (!ctrlz && !scan.stopped) {
    whilereading();
    ssize_t got = readat(fd, chunk, kTextChunk, offset);
    if (got < 0) return false;
    if (got == 0) break;
    const unsigned char *bytes = chunk;
    size_t length = static_cast<size_t>(got);
    if (offset == 0 && length >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0) {
      scan.byteordermark = true;
    }
    const void *at = std::memchr(bytes, kCtrlZ, length);
    if (at != nullptr) {
      length = static_cast<const unsigned char *>(at) - bytes;
      ctrlz = true;
    }
    size_t ascii = asciirun(bytes, length);
    scan.chunkbeyondascii = ascii < length;
    if (scan.chunkbeyondascii) scan.endmirror();
    if (scan.utf8possible && (scan.chunkbeyondascii || scan.decoder.inside())) {
      scan.utf8possible = addbytes(scan.decoder, bytes, length);
    }
    if (!scan.linesdone) {
      scanchunk(scan, bytes, length, offset);
      if (!digests.follow(scan, bytes, length, offset)) return false;
    }
    if (scan.linesdone && !scan.utf8possible) scan.stopped = true;
    textend = offset + static_cast<off_t>(length);
    offset += got;
  }
  if (!scan.stopped) {
    // A last line without a line end is a line; an empty file is one empty line.
    if (!scan.linesdone && (scan.bytes > 0 || scan.number == 0)) finishline(scan, offset);
    if (!scan.linesdone) {
      scan.start = textend;
      if (!digests.follow(scan, nullptr, 0, textend)) return false;
      digests.close(textend);
    }
    checkend(scan.check(kCp437));
    if (scan.utf8possible && !scan.mirrored) checkend(scan.check(kUtf8));
    record.encodingknown = true;
    record.utf8 = isutf8(scan.decoder);
  }
  int encoding = record.encodingknown && record.utf8 ? kUtf8 : kCp437;
  const Tfilecheck &check = scan.check(encoding);
  record.refused = check.failed;
  record.faultline = check.faultline;
  record.fault = check.fault;
  int first = scan.linequestion1[encoding] ? 1 : 0;
  long count = std::min<long>(scan.questionsbelow + first, kMaxQuestions);
  record.questions = static_cast<int>(count);
  if (first) record.question[0] = 0;
  for (long q = first; q < count; ++q) record.question[q] = below[q - first];
  return true;
}

bool findencoding(int fd, off_t size, unsigned char *chunk, Tstartup &record) {
  if (record.encodingknown) return true;
  Tutf8decoder decoder;
  off_t offset = 0;
  for (;;) {
    whilereading();
    // A hole of a sparse file is zero bytes: ASCII, which changes nothing between two
    // characters, so it is passed over unread.
    if (!decoder.inside() && offset < size) {
      off_t data = lseek(fd, offset, SEEK_DATA);
      if (data < 0 && errno == ENXIO) break;
      if (data > offset) offset = data;
    }
    ssize_t got = readat(fd, chunk, kTextChunk, offset);
    if (got < 0) return false;
    if (got == 0) break;
    const void *ctrlz = std::memchr(chunk, kCtrlZ, static_cast<size_t>(got));
    size_t length = ctrlz ? static_cast<const unsigned char *>(ctrlz) - chunk : got;
    if (!addbytes(decoder, chunk, length) || ctrlz != nullptr) break;
    offset += got;
  }
  record.utf8 = isutf8(decoder);
  record.encodingknown = true;
  return true;
}
