#include "textmode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "../console/cp437.h"

namespace {

constexpr unsigned char kCtrlZ = 0x1A;
constexpr size_t kChunk = 1 << 16;

// Checks UTF-8 chunk by chunk, so that a sequence may span two chunks.
struct Utf8Check {
  int need = 0;        // continuation bytes still due
  char32_t value = 0;  // the character so far
  int length = 0;      // bytes of the current sequence
  bool valid = true;
  bool beyondAscii = false;

  void add(unsigned char byte) {
    if (need > 0) {
      if ((byte & 0xC0) != 0x80) {
        valid = false;
        return;
      }
      value = (value << 6) | (byte & 0x3F);
      if (--need == 0) finishSequence();
      return;
    }
    if (byte < 0x80) return;
    beyondAscii = true;
    if (byte >= 0xC2 && byte <= 0xDF) {
      start(byte & 0x1F, 1);
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      start(byte & 0x0F, 2);
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      start(byte & 0x07, 3);
    } else {
      valid = false;
    }
  }

  void start(char32_t bits, int continuation) {
    value = bits;
    need = continuation;
    length = continuation + 1;
  }

  void finishSequence() {
    bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    if (overlong || surrogate || value > 0x10FFFF) valid = false;
  }
};

struct TextSource {
  int fd = -1;
  bool utf8 = false;
  off_t limit = 0;             // where the text ends: the first Ctrl-Z, or the file's end
  off_t offset = 0;            // the file position of the next read
  bool firstCharacter = true;  // a byte-order mark may stand here
  unsigned char raw[kChunk];
  size_t rawPos = 0;
  size_t rawLength = 0;
  Utf8Check decoder;  // the UTF-8 sequence being decoded

  void restart() {
    lseek(fd, 0, SEEK_SET);
    offset = 0;
    firstCharacter = true;
    rawPos = rawLength = 0;
    decoder = Utf8Check();
  }

  // Reads up to `room` bytes of the text into `into`; 0 at its end.
  size_t readRaw(void *into, size_t room) {
    if (offset >= limit) return 0;
    room = std::min(room, static_cast<size_t>(limit - offset));
    ssize_t got;
    do {
      got = read(fd, into, room);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
      limit = offset;  // a file that shrank, or a read error, ends the text here
      return 0;
    }
    offset += got;
    return static_cast<size_t>(got);
  }

  bool fill() {
    if (rawPos < rawLength) return true;
    rawPos = 0;
    rawLength = readRaw(raw, sizeof raw);
    return rawLength > 0;
  }
};

// Removes the carriage returns from `text`; returns the length left.
size_t dropCarriageReturns(char *text, size_t length) {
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
size_t copyBytes(TextSource &source, char *out, size_t room) {
  for (;;) {
    size_t got = source.readRaw(out, room);
    if (got == 0) return 0;
    size_t kept = dropCarriageReturns(out, got);
    if (kept > 0) return kept;  // a chunk of nothing but carriage returns reads on
  }
}

// The number of leading bytes below 0x80, up to `length`.
size_t asciiRun(const unsigned char *bytes, size_t length) {
  size_t n = 0;
  for (; n + 8 <= length; n += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + n, 8);
    if (word & 0x8080808080808080ull) break;
  }
  while (n < length && bytes[n] < 0x80) ++n;
  return n;
}

char cp437Byte(char32_t character) {
  int byte = console::unicodeToCp437(character);
  return static_cast<char>(byte < 0 ? '?' : byte);
}

// Steps over a byte-order mark at the start of the text.
void skipByteOrderMark(TextSource &source) {
  source.firstCharacter = false;
  if (!source.fill() || source.rawLength - source.rawPos < 3) return;
  if (std::memcmp(source.raw + source.rawPos, "\xEF\xBB\xBF", 3) == 0) source.rawPos += 3;
}

// Decodes UTF-8 into CP437 bytes, one byte a character.
size_t decodeUtf8(TextSource &source, char *out, size_t room) {
  if (source.firstCharacter) skipByteOrderMark(source);
  size_t written = 0;
  Utf8Check &decoder = source.decoder;
  while (written < room && source.fill()) {
    const unsigned char *raw = source.raw;
    size_t pos = source.rawPos;
    const size_t end = source.rawLength;
    // The common characters take the short way: ASCII, and two-byte sequences whole in the
    // chunk, which hold every letter of CP437 beyond ASCII.
    if (decoder.need == 0) {
      while (written < room && pos < end) {
        unsigned char byte = raw[pos];
        if (byte < 0x80) {
          out[written] = static_cast<char>(byte);
          written += byte != '\r';
          ++pos;
        } else if (byte >= 0xC2 && byte <= 0xDF && pos + 1 < end && (raw[pos + 1] & 0xC0) == 0x80) {
          out[written++] =
              cp437Byte((static_cast<char32_t>(byte & 0x1F) << 6) | (raw[pos + 1] & 0x3F));
          pos += 2;
        } else {
          break;
        }
      }
    }
    source.rawPos = pos;
    if (written == room || pos == end) continue;
    decoder.valid = true;
    decoder.add(raw[source.rawPos++]);
    // The file was checked when it was opened; should it have changed since, a broken
    // sequence still gives one '?' and never more than one byte.
    if (!decoder.valid) {
      decoder = Utf8Check();
      out[written++] = '?';
    } else if (decoder.need == 0) {
      out[written++] = cp437Byte(decoder.value);
    }
  }
  return written;
}

ssize_t readText(void *cookie, char *out, size_t room) {
  TextSource &source = *static_cast<TextSource *>(cookie);
  size_t written = source.utf8 ? decodeUtf8(source, out, room) : copyBytes(source, out, room);
  return static_cast<ssize_t>(written);
}

int seekText(void *cookie, off64_t *offset, int whence) {
  // Only rewinding is needed: every reader starts from the top.
  if (*offset != 0 || whence != SEEK_SET) return -1;
  static_cast<TextSource *>(cookie)->restart();
  return 0;
}

// The streams open now with their sources, for what the stream interface cannot ask of them.
struct OpenStream {
  FILE *stream;
  TextSource *source;
};
OpenStream openStreams[8];

TextSource *sourceOf(FILE *stream) {
  for (const OpenStream &open : openStreams) {
    if (open.stream == stream && stream != nullptr) return open.source;
  }
  return nullptr;
}

int closeText(void *cookie) {
  TextSource *source = static_cast<TextSource *>(cookie);
  for (OpenStream &open : openStreams) {
    if (open.source == source) open = OpenStream{};
  }
  int status = close(source->fd);
  delete source;
  return status;
}

// Checks `length` bytes, the common characters the short way; false once they cannot be UTF-8.
bool addBytes(Utf8Check &check, const unsigned char *bytes, size_t length) {
  size_t i = 0;
  while (i < length && check.valid) {
    if (check.need == 0) {
      i += asciiRun(bytes + i, length - i);
      while (i + 1 < length && bytes[i] >= 0xC2 && bytes[i] <= 0xDF &&
             (bytes[i + 1] & 0xC0) == 0x80) {
        check.beyondAscii = true;
        i += 2;
        while (i < length && bytes[i] < 0x80) ++i;
      }
      if (i == length) break;
    }
    check.add(bytes[i++]);
  }
  return check.valid;
}

bool endsUtf8(const Utf8Check &check) {
  return check.valid && check.need == 0 && check.beyondAscii;
}

// Reads the whole file once to find where its text ends and to tell its encoding; false when
// it cannot be read.
bool scanText(TextSource &source) {
  // The source's own buffer serves: nothing has been read into it yet.
  unsigned char *chunk = source.raw;
  Utf8Check check;
  off_t offset = 0;
  for (;;) {
    ssize_t got = read(source.fd, chunk, sizeof source.raw);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    const void *ctrlZ = std::memchr(chunk, kCtrlZ, static_cast<size_t>(got));
    size_t length = ctrlZ ? static_cast<const unsigned char *>(ctrlZ) - chunk : got;
    if (check.valid) addBytes(check, chunk, length);
    offset += length;
    if (ctrlZ) break;
  }
  source.limit = offset;
  source.utf8 = endsUtf8(check);
  return lseek(source.fd, 0, SEEK_SET) == 0;
}

}  // namespace

bool isutf8text(const unsigned char *bytes, size_t length) {
  const void *ctrlZ = std::memchr(bytes, kCtrlZ, length);
  if (ctrlZ) length = static_cast<const unsigned char *>(ctrlZ) - bytes;
  Utf8Check check;
  addBytes(check, bytes, length);
  return endsUtf8(check);
}

FILE *opentextmode(const char *name) {
  // Not waiting for a writer, should the name be a pipe; only a plain file is a question file:
  // a pipe or a device could keep the reader waiting, or reading, for ever.
  int fd = open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return nullptr;
  }
  TextSource *source = new TextSource;
  source->fd = fd;
  if (!scanText(*source)) {
    closeText(source);
    return nullptr;
  }
  cookie_io_functions_t functions = {readText, nullptr, seekText, closeText};
  FILE *stream = fopencookie(source, "r", functions);
  if (stream == nullptr) {
    closeText(source);
    return nullptr;
  }
  // Every reader goes through the whole file; large reads keep the calls down.
  setvbuf(stream, nullptr, _IOFBF, kChunk);
  for (OpenStream &open : openStreams) {
    if (open.stream == nullptr) {
      open = {stream, source};
      break;
    }
  }
  return stream;
}

unsigned long long readtextline(FILE *dat, char *text) {
  // fgets stops after a line feed, at the end of the file, or with kMaxLineLength + 1
  // characters. The line feeds put in before it mark, behind what it wrote, where a last line
  // without a line end stopped, zero bytes in that line included.
  std::memset(text, '\n', kMaxLineLength + 2);
  if (fgets_unlocked(text, kMaxLineLength + 2, dat) == nullptr) {
    std::memset(text, 0, 3);
    return 0;
  }
  const char *end = static_cast<const char *>(std::memchr(text, '\n', kMaxLineLength + 2));
  unsigned long long length;
  if (end == nullptr) {
    // Too long: the rest of the line is skipped.
    length = kMaxLineLength + 1;
    int c;
    while ((c = getc_unlocked(dat)) != EOF && c != '\n') ++length;
  } else if (std::feof(dat)) {
    length = static_cast<size_t>(end - text) - 1;  // fgets's terminator, then a marking line feed
  } else {
    length = static_cast<size_t>(end - text);
  }
  std::memset(text + std::min<unsigned long long>(length, kMaxLineLength), 0, 3);
  return length;
}

bool readasutf8(FILE *dat) {
  TextSource *source = sourceOf(dat);
  return source != nullptr && source->utf8;
}
