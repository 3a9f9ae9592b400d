// SPDX-License-Identifier: MIT
// The question file's reading. Opening it makes the one pass over its bytes that the start-up
// needs: in large reads it finds the end of the text (Ctrl-Z), tells whether the file is UTF-8,
// feeds every line to the start-up check in both encodings at once (the line structure is the
// same in both, only lengths in characters differ, so the decision can wait for the end), and
// records where each question line begins (at most 500 positions). Lines are found with memchr,
// carriage returns looked for once a chunk and then only in the lines of a chunk that has one,
// runs of empty lines between question blocks counted a word at a time, and the bytes tested and
// the fields of class lines measured 64 bytes a step.
//
// The stream that opentextmode returns, and the short ones that openlineat starts at a recorded
// line for one round, deliver the text as the program reads it: carriage returns dropped, UTF-8
// converted to CP437 one byte a character, a line end added after a last line without one. The
// file's identity is taken at opening; a round compares it before and after its reads, so that
// a run plays the file it checked or ends.
#include "src/textmode.h"

#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

#include "console/console.h"
#include "console/cp437.h"
#include "console/utf8.h"
#include "src/check.h"

int (*statfile)(int fd, struct stat *status) = fstat;
ssize_t (*readfile)(int fd, void *into, size_t room, off_t offset) = pread;

namespace {

constexpr unsigned char kCtrlZ = 0x1A;
constexpr unsigned char kInverseQuestionMark = 0xA8;  // '¿' in CP437
// A round's stream reads less at a time: a question's block is a few KiB.
constexpr size_t kRoundChunk = 1 << 12;

// The number of bytes that have their top bit set in a word whose other bits are clear.
inline unsigned counttopbits(uint64_t word) {
  return static_cast<unsigned>(((word >> 7) * 0x0101010101010101ull) >> 56);
}

}  // namespace

// A digest of bytes that may come in pieces of any size: 32 bytes at a time mixed into four
// 64-bit lanes that do not wait for each other, the same bytes giving the same digest however
// they are cut. Against a file edited in place, not against an adversary: it only has to tell
// two versions of one block apart, at about the speed the start-up pass reads.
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
  void block(const unsigned char *bytes) {
    for (int k = 0; k < 4; ++k) {
      uint64_t word;
      std::memcpy(&word, bytes + 8 * k, 8);
      lane[k] = mix(lane[k], word);
    }
  }
  void add(const unsigned char *bytes, size_t n) {
    length += n;
    if (waiting > 0) {
      size_t take = std::min(n, kBlock - waiting);
      std::memcpy(pending + waiting, bytes, take);
      waiting += take;
      bytes += take;
      n -= take;
      if (waiting < kBlock) return;
      block(pending);
      waiting = 0;
    }
    for (; n >= kBlock; n -= kBlock, bytes += kBlock) block(bytes);
    std::memcpy(pending, bytes, n);
    waiting = n;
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

namespace {

// The number of leading bytes below 0x80, up to `length`.
size_t asciirun(const unsigned char *bytes, size_t length) {
  size_t n = 0;
#if defined(__SSE2__)
  // Four blocks folded into one test: on an ASCII file this runs over every byte of it.
  for (; n + 64 <= length; n += 64) {
    const __m128i *block = reinterpret_cast<const __m128i *>(bytes + n);
    __m128i any =
        _mm_or_si128(_mm_or_si128(_mm_loadu_si128(block), _mm_loadu_si128(block + 1)),
                     _mm_or_si128(_mm_loadu_si128(block + 2), _mm_loadu_si128(block + 3)));
    if (_mm_movemask_epi8(any) != 0) break;
  }
  for (; n + 16 <= length; n += 16) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + n));
    if (_mm_movemask_epi8(block) != 0) break;
  }
#endif
  for (; n + 8 <= length; n += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + n, 8);
    if (word & 0x8080808080808080ull) break;
  }
  while (n < length && bytes[n] < 0x80) ++n;
  return n;
}

#if defined(__SSE2__)
// Checks 16 bytes at once where they are ASCII and two-byte sequences only (every letter of
// CP437 beyond ASCII is one): a lead byte C2..DF must be followed by a continuation byte 80..BF
// and every continuation byte must follow a lead. `carry`: the block before ended on a lead.
// Returns the bytes checked, stopping before a block with anything else.
size_t checktwobytesequences(const unsigned char *bytes, size_t length, Tutf8decoder &decoder) {
  const __m128i leadlow = _mm_set1_epi8(static_cast<char>(0xC2 - 1));
  const __m128i leadhigh = _mm_set1_epi8(static_cast<char>(0xDF + 1));
  const __m128i continuationhigh = _mm_set1_epi8(static_cast<char>(0xBF + 1));
  unsigned carry = 0;
  size_t i = 0;
  // 64 bytes a step while the blocks pass, their masks joined into words: the tests are then
  // made once for four blocks, and a block that fails is found again by the step below.
  for (; i + 64 <= length; i += 64) {
    uint64_t high = 0;
    uint64_t lead = 0;
    uint64_t continuation = 0;
    for (int b = 0; b < 4; ++b) {
      __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i) + b);
      __m128i leads =
          _mm_and_si128(_mm_cmpgt_epi8(block, leadlow), _mm_cmplt_epi8(block, leadhigh));
      high |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(block))) << (16 * b);
      lead |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(leads))) << (16 * b);
      continuation |= static_cast<uint64_t>(static_cast<unsigned>(
                          _mm_movemask_epi8(_mm_cmplt_epi8(block, continuationhigh))))
                      << (16 * b);
    }
    if ((high & ~(lead | continuation)) != 0 || continuation != ((lead << 1) | carry)) break;
    decoder.beyondascii |= high != 0;
    carry = static_cast<unsigned>(lead >> 63);
  }
  for (; i + 16 <= length; i += 16) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i));
    unsigned high = static_cast<unsigned>(_mm_movemask_epi8(block));
    if (high == 0 && carry == 0) continue;
    // As signed bytes the leads are -62..-33 and the continuation bytes -128..-65.
    unsigned lead = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpgt_epi8(block, leadlow), _mm_cmplt_epi8(block, leadhigh))));
    unsigned continuation =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(block, continuationhigh)));
    if ((high & ~(lead | continuation)) != 0 || continuation != (((lead << 1) | carry) & 0xFFFF)) {
      break;
    }
    decoder.beyondascii = true;
    carry = lead >> 15;
  }
  if (carry != 0) {
    // The last lead's continuation is the first byte of what the caller reads on.
    decoder.add(bytes[i - 1]);
  }
  return i;
}
#endif

// Follows `length` bytes, the common characters the short way; false once they cannot be UTF-8.
bool addbytes(Tutf8decoder &decoder, const unsigned char *bytes, size_t length) {
  size_t i = 0;
  while (i < length && decoder.valid) {
    if (!decoder.inside()) {
#if defined(__SSE2__)
      i += checktwobytesequences(bytes + i, length - i, decoder);
      if (decoder.inside()) continue;
#endif
      i += asciirun(bytes + i, length - i);
      while (i + 1 < length && bytes[i] >= 0xC2 && bytes[i] <= 0xDF &&
             (bytes[i + 1] & 0xC0) == 0x80) {
        decoder.beyondascii = true;
        i += 2;
        while (i < length && bytes[i] < 0x80) ++i;
      }
      if (i == length) break;
    }
    decoder.add(bytes[i++]);
  }
  return decoder.valid;
}

bool isutf8(const Tutf8decoder &decoder) {
  return decoder.valid && !decoder.inside() && decoder.beyondascii;
}

// Reads up to `room` bytes at `offset`, again after an interrupted call; -1 on an error.
ssize_t readat(int fd, void *into, size_t room, off_t offset) {
  ssize_t got;
  do {
    got = readfile(fd, into, room, offset);
  } while (got < 0 && errno == EINTR);
  return got;
}

// ---------------------------------------------------------------------------------------------
// The stream.

}  // namespace

void Ttextsource::restart(off_t at) {
  offset = at;
  atctrlz = false;
  firstcharacter = at == 0;
  ended = false;
  lastdelivered = 0;
  readerror = false;
  rawpos = rawlength = 0;
  decoder = Tutf8decoder();
}

size_t Ttextsource::readraw(unsigned char *into, size_t room) {
  console::checkSignals();
  if (atctrlz || readerror) return 0;
  ssize_t got = readat(fd, into, room, offset);
  if (got < 0) {
    readerror = true;
    return 0;
  }
  if (digest != nullptr && offset < digestend) {
    digest->add(into, static_cast<size_t>(std::min<off_t>(got, digestend - offset)));
  }
  const void *ctrlz = std::memchr(into, kCtrlZ, static_cast<size_t>(got));
  if (ctrlz != nullptr) {
    got = static_cast<const unsigned char *>(ctrlz) - into;
    atctrlz = true;
  }
  offset += got;
  return static_cast<size_t>(got);
}

bool Ttextsource::fill() {
  if (rawpos < rawlength) return true;
  rawpos = 0;
  rawlength = readraw(raw, rawsize);
  return rawlength > 0;
}

off_t Ttextsource::skiphole(off_t size) {
  if (atctrlz || readerror || ended || rawpos < rawlength || decoder.inside() || offset >= size) {
    return 0;
  }
  off_t data = lseek(fd, offset, SEEK_DATA);
  if (data < 0 && errno == ENXIO) data = size;
  if (data <= offset) return 0;
  const off_t hole = data - offset;
  offset = data;
  lastdelivered = 0;
  return hole;
}

namespace {

// Removes the carriage returns from `text`; returns the length left.
size_t dropcarriagereturns(char *text, size_t length) {
  char *cr = static_cast<char *>(std::memchr(text, '\r', length));
  if (cr == nullptr) return length;
  char *to = cr;
  const char *from = cr + 1;
  const char *end = text + length;
  while (from < end) {
    const char *next = static_cast<const char *>(std::memchr(from, '\r', end - from));
    size_t run = (next ? next : end) - from;
    std::memmove(to, from, run);
    to += run;
    from += run + 1;
  }
  return to - text;
}

// A CP437 file is its own text: read straight into the stream's buffer.
size_t copybytes(Ttextsource &source, char *out, size_t room) {
  for (;;) {
    size_t got = source.readraw(reinterpret_cast<unsigned char *>(out), room);
    if (got == 0) return 0;
    size_t kept = dropcarriagereturns(out, got);
    if (kept > 0) return kept;  // a chunk of nothing but carriage returns reads on
  }
}

// Steps over a byte-order mark at the start of the text.
void skipbyteordermark(Ttextsource &source) {
  source.firstcharacter = false;
  if (!source.fill() || source.rawlength - source.rawpos < 3) return;
  if (std::memcmp(source.raw + source.rawpos, "\xEF\xBB\xBF", 3) == 0) source.rawpos += 3;
}

// The CP437 bytes of the characters below U+0800, the ones that two-byte sequences hold: the
// letters of CP437 beyond ASCII are all among them, so the common case is a look-up. A sequence
// is looked up by its two bytes as they stand, the lead the low byte of the index and the
// continuation byte the high one: the index is one load, with no bits to take apart.
struct Ttwobytetable {
  static constexpr unsigned kFirst = 0x80C0;  // lead C0, continuation 80
  static constexpr unsigned kLast = 0xBFDF;   // lead DF, continuation BF
  unsigned char byte[kLast - kFirst + 1] = {};
  Ttwobytetable() {
    for (unsigned lead = 0xC2; lead <= 0xDF; ++lead) {
      for (unsigned next = 0x80; next <= 0xBF; ++next) {
        byte[(lead | next << 8) - kFirst] = cp437ofcharacter(((lead & 0x1F) << 6) | (next & 0x3F));
      }
    }
  }
  // The byte for a valid sequence of a lead C2..DF and a continuation byte.
  unsigned char operator()(const unsigned char *sequence) const {
    return byte[(sequence[0] | static_cast<unsigned>(sequence[1]) << 8) - kFirst];
  }
};

const Ttwobytetable &twobytetable() {
  static const Ttwobytetable table;
  return table;
}

#if defined(__SSE2__)
// The common characters 16 bytes a step, where a block holds nothing but ASCII and two-byte
// sequences (a sequence begun in its last byte may end in the next): each block is stored
// whole, and at each lead byte and carriage return the text behind it is stored again one place
// further up, a lead byte giving its letter by the table. A block with anything else is left to
// the caller's loop. The stores reach 32 bytes past `written` and the loads 33 past `pos`.
// Returns the new `written`; `pos` moves on.
size_t decodecommon(const unsigned char *raw, size_t &pos, size_t end, char *out, size_t written,
                    size_t room, const Ttwobytetable &twobyte) {
  const __m128i returns = _mm_set1_epi8('\r');
  // As signed bytes the leads are -62..-33 and the continuation bytes -128..-65.
  const __m128i leadlow = _mm_set1_epi8(static_cast<char>(0xC2 - 1));
  const __m128i leadhigh = _mm_set1_epi8(static_cast<char>(0xDF + 1));
  const __m128i continuationhigh = _mm_set1_epi8(static_cast<char>(0xBF + 1));
  auto copy16 = [out](size_t to, const unsigned char *from) {
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + to),
                     _mm_loadu_si128(reinterpret_cast<const __m128i *>(from)));
  };
  // No step gives more bytes than it takes, so one bound on `pos` keeps both within reach.
  if (end - pos < 33 || room - written < 32) return written;
  const size_t last = pos + std::min(end - pos - 33, room - written - 32);
  while (pos <= last) {
    const unsigned char *block = raw + pos;
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(block));
    unsigned high = static_cast<unsigned>(_mm_movemask_epi8(bytes));
    unsigned crs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, returns)));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + written), bytes);
    if ((high | crs) == 0) {
      pos += 16;
      written += 16;
      continue;
    }
    unsigned leads = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpgt_epi8(bytes, leadlow), _mm_cmplt_epi8(bytes, leadhigh))));
    unsigned continuations =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(bytes, continuationhigh)));
    if (high != (leads | continuations) || continuations != ((leads << 1) & 0xFFFF) ||
        (leads >> 15 != 0 && (block[16] & 0xC0) != 0x80)) {
      break;
    }
    // Byte i of the block goes to out[shift + i]; each sequence and carriage return takes one
    // from the shift, which may wrap below zero while it is added to before use.
    size_t shift = written;
    if (crs == 0) {
      for (unsigned marks = leads; marks != 0; marks &= marks - 1) {
        size_t at = static_cast<size_t>(__builtin_ctz(marks));
        out[shift + at] = static_cast<char>(twobyte(block + at));
        --shift;
        copy16(shift + at + 2, block + at + 2);
      }
    } else {
      for (unsigned marks = leads | crs; marks != 0; marks &= marks - 1) {
        size_t at = static_cast<size_t>(__builtin_ctz(marks));
        size_t skip = 1;
        if (block[at] != '\r') {
          out[shift + at] = static_cast<char>(twobyte(block + at));
          skip = 2;
        }
        --shift;
        copy16(shift + at + skip, block + at + skip);
      }
    }
    // A sequence begun in the block's last byte ends one past it.
    size_t next = 16 + (leads >> 15);
    written = shift + next;
    pos += next;
  }
  return written;
}
#endif

// Decodes UTF-8 into CP437 bytes, one byte a character.
size_t decodeutf8(Ttextsource &source, char *out, size_t room) {
  const Ttwobytetable &twobyte = twobytetable();
  if (source.firstcharacter) skipbyteordermark(source);
  size_t written = 0;
  Tutf8decoder &decoder = source.decoder;
  // One chunk a call, as a CP437 file is read: a round then converts no more of the file than
  // the chunks that hold its block. A chunk that gives nothing (carriage returns, the bytes of
  // one character) reads on.
  while (written < room && (written == 0 || source.rawpos < source.rawlength) && source.fill()) {
    const unsigned char *raw = source.raw;
    size_t pos = source.rawpos;
    const size_t end = source.rawlength;
    // The common characters take the short way: ASCII, and two-byte sequences whole in the
    // chunk, which hold every letter of CP437 beyond ASCII.
    if (!decoder.inside()) {
#if defined(__SSE2__)
      written = decodecommon(raw, pos, end, out, written, room, twobyte);
#endif
      while (written < room && pos < end) {
        unsigned char byte = raw[pos];
        if (byte < 0x80) {
          out[written] = static_cast<char>(byte);
          written += byte != '\r';
          ++pos;
        } else if (byte >= 0xC2 && byte <= 0xDF && pos + 1 < end && (raw[pos + 1] & 0xC0) == 0x80) {
          out[written++] = static_cast<char>(twobyte(raw + pos));
          pos += 2;
        } else {
          break;
        }
      }
    }
    source.rawpos = pos;
    if (written == room || pos == end) continue;
    decoder.valid = true;
    decoder.add(raw[source.rawpos++]);
    // The file was found valid when it was opened; had it changed since, a broken sequence
    // still gives one stand-in and never more than one byte.
    if (!decoder.valid) {
      decoder = Tutf8decoder();
      out[written++] = static_cast<char>(kInverseQuestionMark);
    } else if (!decoder.inside()) {
      out[written++] = static_cast<char>(cp437ofcharacter(decoder.value));
    }
  }
  return written;
}

}  // namespace

ssize_t readtext(Ttextsource &source, char *out, size_t room) {
  if (source.ended || room == 0) return 0;
  size_t written = source.utf8 ? decodeutf8(source, out, room) : copybytes(source, out, room);
  if (source.readerror) return -1;
  if (written > 0) {
    source.lastdelivered = out[written - 1];
    return static_cast<ssize_t>(written);
  }
  // The end: a last line without a line end gets one, so that it reads like any other line,
  // and an empty file is one empty line.
  source.ended = true;
  if (source.lastdelivered == '\n') return 0;
  out[0] = '\n';
  return 1;
}

namespace {

// ---------------------------------------------------------------------------------------------
// The file, its start-up record and its streams.

struct Tidentity {
  dev_t device;
  ino_t inode;
  off_t size;
  timespec modified;
};

bool sametime(const timespec &a, const timespec &b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The cheap first test of whether `now` is still the file of `before`: a write changes the
// modification time, unless it is put back, which the digests of the blocks catch. The change
// time is no sign: chmod, ln, touch -a, a rename or a deletion set it and leave the bytes alone.
bool sameidentity(const Tidentity &before, const Tidentity &now) {
  return before.device == now.device && before.inode == now.inode && before.size == now.size &&
         sametime(before.modified, now.modified);
}

bool identify(int fd, Tidentity &identity) {
  struct stat status;
  if (statfile(fd, &status) != 0) return false;
  identity = {status.st_dev, status.st_ino, status.st_size, status.st_mtim};
  return S_ISREG(status.st_mode);
}

}  // namespace

struct Tquestionfile {
  FILE *stream = nullptr;       // the whole text, for wholetext
  Ttextsource text;             // behind `stream`
  Ttextsource round;            // behind the stream of openquestion
  FILE *roundstream = nullptr;  // made once, at the first round, and kept for every other
  bool roundopen = false;
  bool changed = false;                 // a block read differed from the one the start-up pass read
  Tfilestate failure = kFileUnchanged;  // of the first read that failed
  Tidentity identity;
  // The blocks of the text, each from a recorded line to the next one (the first from the top,
  // the last to the end of the text), and the digest the start-up pass made of each.
  int blocks = 0;
  off_t blockstart[kMaxQuestions + 2];
  uint64_t blockdigest[kMaxQuestions + 1];
  int roundblock = -1;  // the round's block, -1 for none
  Tdigest rounddigest;  // of what the round has read of it so far
  bool encodingknown = false;
  Tstartup scan;
  unsigned char textraw[kTextChunk];
  unsigned char roundraw[kRoundChunk];
  char roundbuffer[kRoundChunk];
};

namespace {

// Reads the text once for its encoding alone, where the start-up pass stopped early at a fault
// that both encodings share; false on a read error.
bool findencoding(Tquestionfile &file) {
  if (file.encodingknown) return true;
  Tutf8decoder decoder;
  off_t offset = 0;
  for (;;) {
    console::checkSignals();
    // A hole of a sparse file is zero bytes: ASCII, which changes nothing between two
    // characters, so it is passed over unread.
    if (!decoder.inside() && offset < file.identity.size) {
      off_t data = lseek(file.text.fd, offset, SEEK_DATA);
      if (data < 0 && errno == ENXIO) break;
      if (data > offset) offset = data;
    }
    ssize_t got = readat(file.text.fd, file.textraw, kTextChunk, offset);
    if (got < 0) return false;
    if (got == 0) break;
    const void *ctrlz = std::memchr(file.textraw, kCtrlZ, static_cast<size_t>(got));
    size_t length = ctrlz ? static_cast<const unsigned char *>(ctrlz) - file.textraw : got;
    if (!addbytes(decoder, file.textraw, length) || ctrlz != nullptr) break;
    offset += got;
  }
  file.scan.utf8 = isutf8(decoder);
  file.text.utf8 = file.scan.utf8;
  file.encodingknown = true;
  return true;
}

ssize_t readwholetext(void *cookie, char *out, size_t room) {
  Tquestionfile &file = *static_cast<Tquestionfile *>(cookie);
  if (!findencoding(file)) return -1;
  return readtext(file.text, out, room);
}

int seekwholetext(void *cookie, off64_t *offset, int whence) {
  // Only rewinding is offered: the rounds read through a stream of their own.
  if (*offset != 0 || whence != SEEK_SET) return -1;
  static_cast<Tquestionfile *>(cookie)->text.restart(0);
  return 0;
}

// The streams end with their file: closequestionfile closes its descriptor.
int keepdescriptor(void *) {
  return 0;
}

ssize_t readround(void *cookie, char *out, size_t room) {
  return readtext(static_cast<Tquestionfile *>(cookie)->round, out, room);
}

// ---------------------------------------------------------------------------------------------
// The start-up pass.

// A byte 0x80 in each byte of `word` that is zero.
uint64_t zerobytes(uint64_t word) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  return ~(((word & kLow7) + kLow7) | word | kLow7);
}

// The number of bits set in a mask of 16 bytes.
inline unsigned countbits16(unsigned mask) {
  mask = mask - ((mask >> 1) & 0x5555u);
  mask = (mask & 0x3333u) + ((mask >> 2) & 0x3333u);
  mask = (mask + (mask >> 4)) & 0x0F0Fu;
  return (mask + (mask >> 8)) & 0x1Fu;
}

size_t countcontinuations(const unsigned char *bytes, size_t length) {
  size_t count = 0;
  size_t i = 0;
#if defined(__SSE2__)
  // 10xxxxxx are the bytes below 0xC0 as signed bytes, counted in byte lanes that are summed
  // before they can overflow.
  const __m128i leadbytes = _mm_set1_epi8(static_cast<char>(0xC0));
  auto continuations = [&](size_t at) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + at));
    return _mm_cmplt_epi8(block, leadbytes);  // -1 in a lane for each
  };
  auto sum = [&](__m128i lanes) {
    __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    count += static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  };
  // 64 bytes a step, up to 4 a lane: 63 steps fill a lane to no more than 252.
  while (i + 64 <= length) {
    __m128i lanes = _mm_setzero_si128();
    for (size_t steps = std::min<size_t>((length - i) / 64, 63); steps > 0; --steps, i += 64) {
      __m128i pair = _mm_add_epi8(continuations(i), continuations(i + 16));
      __m128i other = _mm_add_epi8(continuations(i + 32), continuations(i + 48));
      lanes = _mm_sub_epi8(lanes, _mm_add_epi8(pair, other));
    }
    sum(lanes);
  }
  if (i + 16 <= length) {
    __m128i lanes = _mm_setzero_si128();
    for (; i + 16 <= length; i += 16) lanes = _mm_sub_epi8(lanes, continuations(i));
    sum(lanes);
  }
  // The bytes short of a block (a line's last ones, mostly): the block that ends with them,
  // the bytes counted already shifted out of its mask.
  if (i > 0 && i < length) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + length - 16));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(block, leadbytes)));
    return count + countbits16(mask >> (16 - (length - i)));
  }
#endif
  for (; i + 8 <= length; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    count += counttopbits(word & ~(word << 1) & 0x8080808080808080ull);
  }
  for (; i < length; ++i) count += (bytes[i] & 0xC0) == 0x80;
  return count;
}

size_t countcharacters(const char *text, size_t length, bool utf8) {
  if (!utf8) return length;
  return length - countcontinuations(reinterpret_cast<const unsigned char *>(text), length);
}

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

// The fields of the common line, where every ';' ends a field: none stands where a field
// begins (first, or right behind another), so a field is the run between two. Its tight loop
// is most of the start-up's work on class lines, a few thousand of them with about thirty
// separators each. False where that does not hold, or where a UTF-8 field has more bytes than
// a name may have characters and its characters must be counted: the rule's own way then.
bool measurecommon(const char *text, size_t n, bool utf8, Tcheckedline &line) {
  size_t longest = 0;
  size_t start = 0;  // where the field being read begins
  int separators = 0;
  auto separator = [&](size_t at) {
    if (at == start) return false;
    longest = std::max(longest, at - start);
    start = at + 1;
    ++separators;
    return true;
  };
  size_t i = 0;
#if defined(__SSE2__)
  // 64 bytes a step, the separators of four blocks in one word.
  const __m128i semicolons = _mm_set1_epi8(';');
  for (; i + 64 <= n; i += 64) {
    uint64_t mask = 0;
    for (int b = 0; b < 4; ++b) {
      __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i) + b);
      unsigned found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, semicolons)));
      mask |= static_cast<uint64_t>(found) << (16 * b);
    }
    for (; mask != 0; mask &= mask - 1) {
      if (!separator(i + static_cast<size_t>(__builtin_ctzll(mask)))) return false;
    }
  }
  for (; i + 16 <= n; i += 16) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, semicolons)));
    for (; mask != 0; mask &= mask - 1) {
      if (!separator(i + static_cast<size_t>(__builtin_ctz(mask)))) return false;
    }
  }
#endif
  for (; i < n; ++i) {
    if (text[i] == ';' && !separator(i)) return false;
  }
  // A ';' at the end opens no field; an empty line is one empty field.
  bool last = n == 0 || start < n;
  if (last) longest = std::max(longest, n - start);
  if (utf8 && longest > static_cast<size_t>(kMaxNameLength)) return false;
  line.fields = separators + (last ? 1 : 0);
  line.longestfield = static_cast<int>(longest);
  return true;
}

}  // namespace

void measurefast(const char *text, size_t length, bool utf8, Tcheckedline &line) {
  const char *zero = static_cast<const char *>(std::memchr(text, '\0', length));
  size_t n = zero ? static_cast<size_t>(zero - text) : length;
  if (measurecommon(text, n, utf8, line)) return;
  size_t longest = 0;
  int fields = 0;
  size_t start = 0;
  // A field of no more bytes than a name may have characters passes whatever its characters:
  // it counts by its bytes, and only a longer one is counted out.
  auto field = [&](size_t end) {
    ++fields;
    size_t bytes = end - start;
    if (bytes <= static_cast<size_t>(kMaxNameLength)) {
      longest = std::max(longest, bytes);
    } else if (bytes > longest) {
      longest = std::max(longest, countcharacters(text + start, bytes, utf8));
    }
  };
  auto separator = [&](size_t at) {
    if (at == start) return true;  // a field's first character
    field(at);
    start = at + 1;
    return start < n;
  };
  bool more = true;
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i semicolons = _mm_set1_epi8(';');
  for (; more && i + 16 <= n; i += 16) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, semicolons)));
    while (more && mask != 0) {
      more = separator(i + static_cast<size_t>(__builtin_ctz(mask)));
      mask &= mask - 1;
    }
  }
#endif
  for (; more && i < n; ++i) {
    if (text[i] == ';') more = separator(i);
  }
  if (more) field(std::max(n, start));
  line.fields = fields;
  line.longestfield = static_cast<int>(std::min<size_t>(longest, INT_MAX));
}

namespace {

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

// The digests of the blocks, made beside the start-up pass. A block begins where a line that
// begins with '?' does, which is known only once that line has been read to its end: the bytes
// are taken up to the line being read, from the chunk in hand, or from the file again for the
// part of a line that began in the chunk before.
struct Tblockdigests {
  Tquestionfile &file;
  Tdigest current;
  off_t fed = 0;  // the bytes before this are in a digest
  long recorded = 0;

  explicit Tblockdigests(Tquestionfile &open) : file(open) {
    file.blocks = 0;
    file.blockstart[0] = 0;
  }

  // Up to `upto`, the chunk `bytes` of `length` read at `base` in hand; false on a read error.
  bool feed(off_t upto, const unsigned char *bytes, size_t length, off_t base) {
    unsigned char again[1024];
    while (fed < upto && fed < base) {
      size_t room = static_cast<size_t>(std::min<off_t>(sizeof again, std::min(upto, base) - fed));
      ssize_t got = readat(file.text.fd, again, room, fed);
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
    file.blockdigest[file.blocks++] = current.value();
    file.blockstart[file.blocks] = next;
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

// The start-up pass; false when the file cannot be read.
bool scanfile(Tquestionfile &file) {
  Tblockdigests digests(file);
  Tpass scan;
  off_t below[kMaxQuestions];
  scan.question = below;
  startline(scan, 0);
  off_t offset = 0;
  off_t textend = 0;
  bool ctrlz = false;
  while (!ctrlz && !scan.stopped) {
    console::checkSignals();
    ssize_t got = readat(file.text.fd, file.textraw, kTextChunk, offset);
    if (got < 0) return false;
    if (got == 0) break;
    const unsigned char *bytes = file.textraw;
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
    file.encodingknown = true;
    file.scan.utf8 = isutf8(scan.decoder);
    file.text.utf8 = file.scan.utf8;
  }
  int encoding = file.encodingknown && file.scan.utf8 ? kUtf8 : kCp437;
  const Tfilecheck &check = scan.check(encoding);
  file.scan.refused = check.failed;
  file.scan.faultline = check.faultline;
  file.scan.fault = check.fault;
  int first = scan.linequestion1[encoding] ? 1 : 0;
  long count = std::min<long>(scan.questionsbelow + first, kMaxQuestions);
  file.scan.questions = static_cast<int>(count);
  if (first) file.scan.question[0] = 0;
  for (long q = first; q < count; ++q) file.scan.question[q] = below[q - first];
  return true;
}

}  // namespace

unsigned char cp437ofcharacter(char32_t character) {
  int byte = console::unicodeToCp437(character);
  if (byte >= 0) return static_cast<unsigned char>(byte);
  if ((character >= 0x2010 && character <= 0x2015) || character == 0x2212) return '-';
  if (character >= 0x2018 && character <= 0x201B) return '\'';
  if (character >= 0x201C && character <= 0x201F) return '"';
  if (character == 0x2039) return '<';
  if (character == 0x203A) return '>';
  if (character == 0x2026) return '.';
  return kInverseQuestionMark;
}

bool isutf8text(const unsigned char *bytes, size_t length) {
  const void *ctrlz = std::memchr(bytes, kCtrlZ, length);
  if (ctrlz) length = static_cast<const unsigned char *>(ctrlz) - bytes;
  Tutf8decoder decoder;
  addbytes(decoder, bytes, length);
  return isutf8(decoder);
}

Tquestionfile *openquestionfile(const char *name) {
  // Not waiting for a writer, should the name be a pipe; only a plain file is a question file:
  // a pipe or a device could keep the reader waiting, or reading, for ever.
  int fd = open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  return openquestionfilefd(fd);
}

Tquestionfile *openquestionfilefd(int fd) {
  Tquestionfile *file = new Tquestionfile;
  file->text.fd = file->round.fd = fd;
  file->text.raw = file->textraw;
  file->text.rawsize = sizeof file->textraw;
  file->round.raw = file->roundraw;
  file->round.rawsize = sizeof file->roundraw;
  Tidentity after;
  bool read = identify(fd, file->identity) && scanfile(*file) && identify(fd, after) &&
              sameidentity(file->identity, after);
  cookie_io_functions_t functions = {readwholetext, nullptr, seekwholetext, keepdescriptor};
  FILE *stream = read ? fopencookie(file, "r", functions) : nullptr;
  if (stream == nullptr) {
    close(fd);
    delete file;
    return nullptr;
  }
  file->stream = stream;
  // Whoever reads this stream reads the whole file; large reads keep the calls down.
  setvbuf(stream, nullptr, _IOFBF, kTextChunk);
  return file;
}

void closequestionfile(Tquestionfile *file) {
  if (file == nullptr) return;
  std::fclose(file->stream);
  if (file->roundstream != nullptr) std::fclose(file->roundstream);
  close(file->text.fd);
  delete file;
}

FILE *wholetext(Tquestionfile *file) {
  return file->stream;
}

const Tstartup &startup(const Tquestionfile *file) {
  return file->scan;
}

int questioncount(const Tquestionfile *file) {
  return file->scan.questions;
}

bool readasutf8(Tquestionfile *file) {
  return findencoding(*file) && file->scan.utf8;
}

Tfilestate filestate(Tquestionfile *file) {
  Tidentity now;
  if (file->changed || !identify(file->text.fd, now) || !sameidentity(file->identity, now)) {
    return kFileChanged;
  }
  if (file->text.readerror || file->round.readerror) return kFileUnreadable;
  return kFileUnchanged;
}

Tfilestate readingfailure(const Tquestionfile *file) {
  return file->failure;
}

namespace {

// Keeps the first failure, for the run to end with.
Tfilestate noted(Tquestionfile &file, Tfilestate state) {
  if (file.failure == kFileUnchanged) file.failure = state;
  return state;
}

}  // namespace

FILE *openlineat(Tquestionfile *dat, off_t offset) {
  Tquestionfile &file = *dat;
  if (file.roundopen) {
    noted(file, kFileUnreadable);
    return nullptr;
  }
  const Tfilestate state = filestate(&file);
  if (state != kFileUnchanged) {
    noted(file, state);
    return nullptr;
  }
  if (!findencoding(file)) {
    noted(file, kFileUnreadable);
    return nullptr;
  }
  file.round.utf8 = file.scan.utf8;
  file.round.restart(offset);
  // The block that begins here, whose bytes the round's reads are compared with.
  const off_t *starts = file.blockstart;
  const off_t *start = std::lower_bound(starts, starts + file.blocks, offset);
  file.roundblock = start < starts + file.blocks && *start == offset ? start - starts : -1;
  file.rounddigest = Tdigest();
  file.round.digest = file.roundblock < 0 ? nullptr : &file.rounddigest;
  file.round.digestend = file.roundblock < 0 ? 0 : starts[file.roundblock + 1];
  if (file.roundstream == nullptr) {
    // Made once and kept, so that no round asks for memory: a quiz that has started can end.
    cookie_io_functions_t functions = {readround, nullptr, nullptr, keepdescriptor};
    file.roundstream = fopencookie(&file, "r", functions);
    if (file.roundstream == nullptr) {
      noted(file, kFileUnreadable);
      return nullptr;
    }
    setvbuf(file.roundstream, file.roundbuffer, _IOFBF, sizeof file.roundbuffer);
  } else {
    // What the last round left in the buffer is of another block.
    __fpurge(file.roundstream);
    clearerr(file.roundstream);
  }
  file.roundopen = true;
  return file.roundstream;
}

FILE *openquestion(Tquestionfile *file, int n) {
  if (n < 0 || n >= file->scan.questions) {
    noted(*file, kFileUnreadable);
    return nullptr;
  }
  return openlineat(file, file->scan.question[n]);
}

Tfilestate closequestion(Tquestionfile *file) {
  if (!file->roundopen) return noted(*file, kFileUnreadable);
  file->roundopen = false;
  bool failed = std::ferror(file->roundstream) != 0;
  Ttextsource &round = file->round;
  if (!failed && file->roundblock >= 0) {
    // The rest of the block, which the round had no need to read.
    const off_t end = round.digestend;
    off_t at = file->blockstart[file->roundblock] + static_cast<off_t>(file->rounddigest.length);
    while (at < end && !round.readerror) {
      size_t room = static_cast<size_t>(std::min<off_t>(sizeof file->roundraw, end - at));
      ssize_t got = readat(round.fd, file->roundraw, room, at);
      if (got <= 0) break;
      file->rounddigest.add(file->roundraw, static_cast<size_t>(got));
      at += got;
    }
    if (at < end || file->rounddigest.value() != file->blockdigest[file->roundblock]) {
      file->changed = true;
    }
  }
  round.digest = nullptr;
  Tfilestate state = filestate(file);
  state = failed && state == kFileUnchanged ? kFileUnreadable : state;
  return state == kFileUnchanged ? state : noted(*file, state);
}

Tfilestate readclassline(Tquestionfile *file, char *text) {
  FILE *round = openlineat(file, 0);
  if (round == nullptr) {
    std::memset(text, 0, 3);
    return readingfailure(file);
  }
  readtextline(round, text);
  return closequestion(file);
}

long long readtextline(FILE *dat, char *text) {
  // fgets stops after a line feed, at the end of the stream, or with kMaxLineLength + 1
  // characters. The line feeds put in before it mark, behind what it wrote, where a line
  // without a line end stopped (only where a read failed), zero bytes in that line included.
  std::memset(text, '\n', kMaxLineLength + 2);
  if (fgets_unlocked(text, kMaxLineLength + 2, dat) == nullptr) {
    std::memset(text, 0, 3);
    return -1;
  }
  const char *end = static_cast<const char *>(std::memchr(text, '\n', kMaxLineLength + 2));
  long long length;
  if (end == nullptr) {
    // Too long: the rest of the line is counted in pieces, the first kept.
    length = kMaxLineLength + 1;
    char rest[kLineBuffer];
    for (;;) {
      std::memset(rest, '\n', sizeof rest);
      if (fgets_unlocked(rest, sizeof rest, dat) == nullptr) break;
      const char *stop = static_cast<const char *>(std::memchr(rest, '\n', sizeof rest));
      if (stop == nullptr) {
        length += sizeof rest - 1;
        continue;
      }
      length += stop - rest - (std::feof(dat) ? 1 : 0);
      break;
    }
  } else {
    length = end - text - (std::feof(dat) ? 1 : 0);
  }
  std::memset(text + std::min<long long>(length, kMaxLineLength), 0, 3);
  return length;
}
