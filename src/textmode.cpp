#include "textmode.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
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
  bool ended = false;
  bool firstCharacter = true;  // a byte-order mark may stand here
  unsigned char raw[kChunk];
  size_t rawPos = 0;
  size_t rawLength = 0;
  Utf8Check decoder;  // the UTF-8 sequence being decoded

  void restart() {
    lseek(fd, 0, SEEK_SET);
    ended = false;
    firstCharacter = true;
    rawPos = rawLength = 0;
    decoder = Utf8Check();
  }

  bool fill() {
    if (rawPos < rawLength) return true;
    if (ended) return false;
    ssize_t got;
    do {
      got = read(fd, raw, sizeof raw);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
      ended = true;
      return false;
    }
    rawPos = 0;
    rawLength = static_cast<size_t>(got);
    return true;
  }
};

// Moves CP437 bytes from the chunk to `out`, dropping carriage returns, until Ctrl-Z.
size_t copyBytes(TextSource &source, char *out, size_t room) {
  size_t written = 0;
  while (written < room && source.fill()) {
    const unsigned char *from = source.raw + source.rawPos;
    size_t run = std::min(source.rawLength - source.rawPos, room - written);
    size_t taken = 0;
    while (taken < run) {
      unsigned char byte = from[taken];
      if (byte == kCtrlZ) {
        source.ended = true;
        source.rawPos = source.rawLength;
        return written;
      }
      ++taken;
      if (byte != '\r') out[written++] = static_cast<char>(byte);
    }
    source.rawPos += taken;
  }
  return written;
}

void emitCharacter(TextSource &source, char32_t character, char *out, size_t &written) {
  bool byteOrderMark = source.firstCharacter && character == 0xFEFF;
  source.firstCharacter = false;
  if (byteOrderMark || character == '\r') return;
  int byte = console::unicodeToCp437(character);
  out[written++] = static_cast<char>(byte < 0 ? '?' : byte);
}

// Decodes UTF-8 from the chunk into CP437 bytes; each character gives one byte.
size_t decodeUtf8(TextSource &source, char *out, size_t room) {
  size_t written = 0;
  Utf8Check &decoder = source.decoder;
  while (written < room && source.fill()) {
    unsigned char byte = source.raw[source.rawPos++];
    if (byte == kCtrlZ) {
      source.ended = true;
      source.rawPos = source.rawLength;
      break;
    }
    if (decoder.need == 0 && byte < 0x80) {
      emitCharacter(source, byte, out, written);
      continue;
    }
    decoder.valid = true;
    decoder.add(byte);
    // The file was checked when it was opened; should it have changed since, a broken
    // sequence still gives one '?' and never more than one byte.
    if (!decoder.valid) {
      decoder = Utf8Check();
      emitCharacter(source, 0xFFFD, out, written);
    } else if (decoder.need == 0) {
      emitCharacter(source, decoder.value, out, written);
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

int closeText(void *cookie) {
  TextSource *source = static_cast<TextSource *>(cookie);
  int status = close(source->fd);
  delete source;
  return status;
}

// Reads the whole file once to tell its encoding; false when it cannot be read.
bool scanEncoding(int fd, bool &utf8) {
  static unsigned char chunk[kChunk];
  Utf8Check check;
  for (;;) {
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    const void *ctrlZ = std::memchr(chunk, kCtrlZ, static_cast<size_t>(got));
    size_t length = ctrlZ ? static_cast<const unsigned char *>(ctrlZ) - chunk : got;
    for (size_t i = 0; i < length && check.valid; ++i) check.add(chunk[i]);
    if (ctrlZ || !check.valid) break;
  }
  utf8 = check.valid && check.need == 0 && check.beyondAscii;
  return lseek(fd, 0, SEEK_SET) == 0;
}

}  // namespace

bool isutf8text(const unsigned char *bytes, size_t length) {
  Utf8Check check;
  for (size_t i = 0; i < length && bytes[i] != kCtrlZ && check.valid; ++i) check.add(bytes[i]);
  return check.valid && check.need == 0 && check.beyondAscii;
}

FILE *opentextmode(const char *name) {
  int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  bool utf8 = false;
  if (!scanEncoding(fd, utf8)) {
    close(fd);
    return nullptr;
  }
  TextSource *source = new TextSource;
  source->fd = fd;
  source->utf8 = utf8;
  cookie_io_functions_t functions = {readText, nullptr, seekText, closeText};
  FILE *stream = fopencookie(source, "r", functions);
  if (stream == nullptr) {
    closeText(source);
    return nullptr;
  }
  return stream;
}
