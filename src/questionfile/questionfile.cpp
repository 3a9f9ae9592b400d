// SPDX-License-Identifier: MIT
// The question file open for reading. The streams deliver the text as the program reads it, and
// the file's identity, taken at opening, is compared after the start-up pass and after each
// round's read, so that a run plays the file it checked or ends.
#include "src/questionfile/questionfile.h"

#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "text/cp437.h"
#include "text/utf8.h"

namespace {

constexpr unsigned char kInverseQuestionMark = 0xA8;  // '¿' in CP437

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
  whilereading();
  if (atctrlz || readerror) return 0;
  // A block that is compared is read to its end and no further: a round that fits one read
  // copies no more than its block, and the block's rest seldom needs a read of its own.
  if (digest != nullptr && offset < digestend) {
    room = static_cast<size_t>(std::min<off_t>(static_cast<off_t>(room), digestend - offset));
  }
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

struct Tquestionfile {
  FILE *stream = nullptr;       // the whole text, for wholetext
  Ttextsource text;             // behind `stream`
  Ttextsource round;            // behind the stream of openquestion
  FILE *roundstream = nullptr;  // made once, at the first round, and kept for every other
  bool roundopen = false;
  bool changed = false;                 // a block read differed from the one the start-up pass read
  Tfilestate failure = kFileUnchanged;  // of the first read that failed
  Tidentity identity;
  Tblocks blocks;
  int roundblock = -1;  // the round's block, -1 for none
  Tdigest rounddigest;  // of what the round has read of it so far
  Tstartup scan;
  unsigned char textraw[kTextChunk];
  unsigned char roundraw[kRoundRawChunk];
  char roundbuffer[kRoundChunk];
};

namespace {

// The encoding, where the start-up pass stopped before it was known.
bool findencoding(Tquestionfile &file) {
  if (!findencoding(file.text.fd, file.identity.size, file.textraw, file.scan)) return false;
  file.text.utf8 = file.scan.utf8;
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
  bool read = identify(fd, file->identity) &&
              startpass(fd, file->textraw, file->scan, file->blocks) && identify(fd, after) &&
              sameidentity(file->identity, after);
  file->text.utf8 = file->scan.utf8;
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

// The file's state as the reads so far have found it, without asking for its status: the
// identity is compared once a round, after its read, and so before the next round's read as
// well, with nothing read between.
Tfilestate knownstate(const Tquestionfile &file) {
  if (file.changed || file.failure == kFileChanged) return kFileChanged;
  if (file.text.readerror || file.round.readerror) return kFileUnreadable;
  return kFileUnchanged;
}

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
  const Tfilestate state = knownstate(file);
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
  const off_t *starts = file.blocks.start;
  const off_t *start = std::lower_bound(starts, starts + file.blocks.count, offset);
  file.roundblock = start < starts + file.blocks.count && *start == offset ? start - starts : -1;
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
    off_t at = file->blocks.start[file->roundblock] + static_cast<off_t>(file->rounddigest.length);
    while (at < end && !round.readerror) {
      size_t room = static_cast<size_t>(std::min<off_t>(sizeof file->roundraw, end - at));
      ssize_t got = readat(round.fd, file->roundraw, room, at);
      if (got <= 0) break;
      file->rounddigest.add(file->roundraw, static_cast<size_t>(got));
      at += got;
    }
    if (at < end || file->rounddigest.value() != file->blocks.digest[file->roundblock]) {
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
  const Tfilestate state = closequestion(file);
  // A line read from a file found changed is none.
  if (state != kFileUnchanged) std::memset(text, 0, 3);
  return state;
}

namespace {

// Ends the line of `length` characters in `text` with three zero bytes: the rule of field
// splitting may look one byte past a terminator, and on an empty line two.
long long endline(char *text, long long length) {
  std::memset(text + std::min<long long>(length, kMaxLineLength), 0, 3);
  return length;
}

// The line as fgets reads it and its length, for every line the fast way leaves: over-long
// lines, lines that run past the stream's buffer and lines cut by a read error.
long long readlinebyfgets(FILE *dat, char *text) {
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
  return endline(text, length);
}

#if defined(__GLIBC__)
// The common line, whose line end stands in the stream's buffer within kMaxLineLength + 1
// bytes, taken from there as fgets would take it: its bytes copied once, nothing filled or
// scanned twice. An empty buffer is filled first, as fgets fills it. False, the stream left as
// it was, where the line is left to fgets; `length` is -1 after the last line.
bool readbufferedline(FILE *dat, char *text, long long &length) {
  if (dat->_IO_read_ptr >= dat->_IO_read_end) {
    if (getc_unlocked(dat) == EOF) {
      // As fgets ends when its first fill gives nothing.
      std::memset(text, 0, 3);
      length = -1;
      return true;
    }
    --dat->_IO_read_ptr;  // the byte just taken is still in the buffer
  }
  const char *from = dat->_IO_read_ptr;
  const size_t held = static_cast<size_t>(dat->_IO_read_end - from);
  const char *end = static_cast<const char *>(
      std::memchr(from, '\n', std::min<size_t>(held, kMaxLineLength + 1)));
  if (end == nullptr) return false;
  const size_t bytes = static_cast<size_t>(end - from);
  std::memcpy(text, from, bytes);
  dat->_IO_read_ptr += bytes + 1;
  length = endline(text, static_cast<long long>(bytes) - (feof_unlocked(dat) ? 1 : 0));
  return true;
}
#endif

}  // namespace

long long readtextline(FILE *dat, char *text) {
#if defined(__GLIBC__)
  long long length;
  if (readbufferedline(dat, text, length)) return length;
#endif
  return readlinebyfgets(dat, text);
}
