// SPDX-License-Identifier: MIT
// The bytes of a question file as the authors' check reads them, past the line reader: its
// encoding, a Ctrl-Z with text behind it, and the characters that CP437 lacks.
#include "src/authors/bytes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "src/questionfile/questionfile.h"
#include "src/questionfile/textscan.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace authors {
namespace {

// The control bytes among the eight bytes of `word` (below 0x20, and 0x7F), by a 0x80 in each
// such byte; bytes from 0x80 on are none. The high bit clear, the low seven bits less 0x20
// borrow below 0x20, and plus one carry at 0x7F; no byte borrows or carries into the next.
inline uint64_t controlBytes(uint64_t word) {
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  const uint64_t low = word & ~kHigh;
  return ((low + kOnes) | ~((low | kHigh) - 0x20 * kOnes)) & kHigh & ~word;
}

// Whether each of the eight bytes of `word` is printable ASCII, 0x20 .. 0x7E.
inline bool printableAscii(uint64_t word) {
  return ((word & 0x8080808080808080ull) | controlBytes(word)) == 0;
}

// Hands the file's bytes to `take(bytes, length)`, a chunk at a time, so that a file of any
// size is looked at in the same little memory, and the length of each hole of a sparse file to
// `hole(length)`: zero bytes that need no reading. False on a read error.
template <typename Take, typename Hole>
bool eachchunk(int fd, Take take, Hole hole) {
  static unsigned char chunk[kTextChunk];
  struct stat status;
  const off_t size = fstat(fd, &status) == 0 ? status.st_size : 0;
  off_t offset = 0;
  for (;;) {
    off_t data = offset < size ? lseek(fd, offset, SEEK_DATA) : offset;
    if (data < 0 && errno == ENXIO) data = size;
    if (data > offset) {
      if (!hole(static_cast<unsigned long long>(data - offset))) return true;
      offset = data;
    }
    ssize_t got = pread(fd, chunk, sizeof chunk, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    offset += got;
    if (!take(chunk, static_cast<size_t>(got))) return true;
  }
}

int columnof(long long column) {
  return static_cast<int>(std::min<long long>(column, INT_MAX));
}

bool isletter(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || byte >= 0x80;
}

struct Bytes {
  bool utf8;
  const std::vector<long> *shown;  // the lines whose text is shown, in order
  Findings *findings;
  long line = 1;
  long long column = 0;  // characters of the line so far
  bool ctrlZ = false;
  long ctrlZLine = 0;
  long long ctrlZColumn = 0;
  bool restHasText = false;  // behind the Ctrl-Z
  long lostLines = 0;
  long lostQuestions = 0;
  bool lineStart = true;
  // UTF-8 files: the characters of the line already reported.
  utf8::Decoder decoder;
  bool atStart = true;
  std::u32string seen;
  // Other files: the letters that tell the encoding, and the lines that are not UTF-8.
  size_t latin1 = 0, cp437 = 0;
  long firstLatin1 = 0;
  long long firstLatin1Column = 0;
  unsigned char before = '\n';
  utf8::Decoder lineDecoder;
  bool lineBad = false, lineGood = false;
  long long lineBadColumn = 0;
  long goodLines = 0;
  std::vector<std::pair<long, long long>> badLines;  // the first ones, and their first column
  long moreBadLines = 0;
};

void endline(Bytes &b) {
  if (!b.utf8) {
    if (b.lineBad) {
      if (b.badLines.size() < kMostListed) {
        b.badLines.emplace_back(b.line, b.lineBadColumn);
      } else {
        ++b.moreBadLines;
      }
    } else if (b.lineGood) {
      ++b.goodLines;
    }
    b.lineBad = b.lineGood = false;
    b.lineDecoder = utf8::Decoder();
  }
  b.seen.clear();
  ++b.line;
  b.column = 0;
  b.lineStart = true;
}

void takeutf8(Bytes &b, unsigned char byte) {
  const char32_t c = b.decoder.add(byte);
  if (c == utf8::kMore) return;
  const bool mark = c == 0xFEFF && b.atStart;
  b.atStart = false;
  if (mark) return;
  ++b.column;
  if (c < 0x80 || c == utf8::kInvalid || console::unicodeToCp437(c) >= 0) return;
  if (!std::binary_search(b.shown->begin(), b.shown->end(), b.line) ||
      b.seen.find(c) != std::u32string::npos)
    return;
  b.seen += c;
  std::string glyph;
  console::appendUtf8(glyph, c);
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  const unsigned char standIn = cp437ofcharacter(c);
  const std::string text = "das Zeichen '" + glyph + "' (" + code +
                           ") gibt es in CP437 nicht: es wird als " +
                           quoted(std::string(1, static_cast<char>(standIn))) + " angezeigt";
  // A dash shown as '-' or a typographic quote as '"' reads as meant.
  if (standIn < 0x80) {
    b.findings->note(b.line, columnof(b.column), "zeichen-ersetzt", text);
  } else {
    b.findings->warnat(b.line, columnof(b.column), "zeichen-fehlt", text);
  }
}

void takeother(Bytes &b, unsigned char byte, unsigned char after) {
  ++b.column;
  if (byte >= 0x80) {
    // The line as UTF-8: any byte beyond ASCII that is no part of a character marks it.
    const char32_t c = b.lineDecoder.add(byte);
    if (c == utf8::kInvalid) {
      if (!b.lineBad) b.lineBadColumn = b.column;
      b.lineBad = true;
    } else if (c != utf8::kMore) {
      b.lineGood = true;
    }
    // Windows-1252 quotes and dashes stand at the edges of words, CP437's letters inside.
    const bool closes = (byte == 0x93 || byte == 0x94) && isletter(b.before) && !isletter(after);
    const bool dash = byte == 0x96 && b.before == ' ' && after == ' ';
    const bool dots = byte == 0x85 && (isletter(b.before) || b.before == '.') && !isletter(after);
    const bool opens = byte == 0x84 && !isletter(b.before) && isletter(after);
    if (closes || dash || dots || byte == 0xC4 || byte == 0xD6 || byte == 0xDC || byte == 0xE4 ||
        byte == 0xF6 || byte == 0xFC || byte == 0xDF) {
      if (b.firstLatin1 == 0) {
        b.firstLatin1 = b.line;
        b.firstLatin1Column = b.column;
      }
      ++b.latin1;
    } else if (!opens && (byte == 0x8E || byte == 0x99 || byte == 0x9A || byte == 0x84 ||
                          byte == 0x94 || byte == 0x81 || byte == 0xE1)) {
      ++b.cp437;
    }
  } else if (b.lineDecoder.inside()) {
    if (!b.lineBad) b.lineBadColumn = b.column;
    b.lineBad = true;
    b.lineDecoder = utf8::Decoder();
  }
  b.before = byte;
}

bool printable(unsigned char byte) {
  return static_cast<unsigned char>(byte - 0x20) < 0x5F;
}

// Whether `bytes` begin a character of two bytes that CP437 has, the umlauts among them.
bool twobytesincp437(const unsigned char *bytes) {
  if (bytes[0] < 0xC2 || bytes[0] > 0xDF || (bytes[1] & 0xC0) != 0x80) return false;
  return console::unicodeToCp437(
             static_cast<char32_t>((bytes[0] & 0x1F) << 6 | (bytes[1] & 0x3F))) >= 0;
}

constexpr uint64_t kHigh = 0x8080808080808080ull;

uint64_t wordat(const unsigned char *p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

// How many characters of two bytes that CP437 has, and printable ASCII between them, the eight
// bytes of `word` at `p` hold: in `length` how many of its bytes they are, 8, or 7 when the
// last begins a character. 0 when a byte needs a closer look.
int utf8word(const unsigned char *p, uint64_t word, size_t &length) {
  if (controlBytes(word) != 0) return 0;
  const uint64_t high = word & kHigh;
  uint64_t leads = high & (word << 1);  // 0xC0 and above
  const uint64_t continuations = high & ~(word << 1);
  length = 8;
  constexpr uint64_t kLast = uint64_t{0x80} << 56;
  if (leads & kLast) {
    leads &= ~kLast;
    length = 7;
  }
  // Each character two bytes, the lead and one continuation.
  if (continuations != leads << 8) return 0;
  for (uint64_t each = leads; each != 0; each &= each - 1) {
    if (!twobytesincp437(p + (__builtin_ctzll(each) >> 3))) return 0;
  }
  // One bit a continuation, summed into the top byte.
  return static_cast<int>(length) - static_cast<int>(counttopbits(continuations));
}

// The characters from `i` on, between two characters, that change nothing but the column:
// printable ASCII, and in a UTF-8 file characters of two bytes that CP437 has, the umlauts
// among them. Returns where they end; `i` when the character there needs a closer look. They
// are looked at eight bytes at a time, and byte by byte only up to where a word may do again.
size_t plainrun(Bytes &b, const unsigned char *bytes, size_t i, size_t length) {
  const unsigned char *p = bytes + i;
  const unsigned char *const end = bytes + length;
  long long characters = 0;
  for (;;) {
    while (end - p >= 8) {
      const uint64_t word = wordat(p);
      if (printableAscii(word)) {
        p += 8;
        characters += 8;
        continue;
      }
      size_t plain = 0;
      const int found = b.utf8 ? utf8word(p, word, plain) : 0;
      if (found == 0) break;
      p += plain;
      characters += found;
    }
    const unsigned char *const stop = p + std::min<ptrdiff_t>(8, end - p);
    while (p < stop) {
      if (printable(*p)) {
        ++p;
      } else if (b.utf8 && end - p >= 2 && twobytesincp437(p)) {
        p += 2;
      } else {
        break;
      }
      ++characters;
    }
    if (p < stop || p == end) break;
  }
  const size_t k = static_cast<size_t>(p - bytes);
  if (k == i) return i;
  b.atStart = false;
  b.column += characters;
  if (p[-1] < 0x80) b.before = p[-1];  // only what a file read as CP437 looks at
  return k;
}

bool takechunk(Bytes &b, const unsigned char *bytes, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const unsigned char byte = bytes[i];
    if (b.ctrlZ) {
      // What stands behind the Ctrl-Z: counted, never read.
      if (byte == '\n') {
        ++b.lostLines;
        b.lineStart = true;
        continue;
      }
      if (byte != '\r' && byte != ' ' && byte != '\t' && byte != 0x1A) b.restHasText = true;
      if (b.lineStart && byte == '?') ++b.lostQuestions;
      b.lineStart = false;
      continue;
    }
    if (byte == 0x1A) {
      b.ctrlZ = true;
      b.ctrlZLine = b.line;
      b.ctrlZColumn = b.column + 1;
      b.lineStart = b.column == 0;
      continue;
    }
    if (byte == '\r') continue;
    if (byte == '\n') {
      endline(b);
      // The empty lines that follow change nothing but the count.
      size_t run = i + 1;
      constexpr uint64_t kFeeds = 0x0A0A0A0A0A0A0A0Aull;
      for (uint64_t word; run + 8 <= length; run += 8) {
        std::memcpy(&word, bytes + run, 8);
        if (word != kFeeds) break;
      }
      while (run < length && bytes[run] == '\n') ++run;
      b.line += static_cast<long>(run - i - 1);
      i = run - 1;
      continue;
    }
    b.lineStart = false;
    if (!(b.utf8 ? b.decoder.inside() : b.lineDecoder.inside())) {
      const size_t run = plainrun(b, bytes, i, length);
      if (run > i) {
        i = run - 1;
        continue;
      }
    }
    if (b.utf8) {
      takeutf8(b, byte);
    } else {
      takeother(b, byte, i + 1 < length ? bytes[i + 1] : ' ');
    }
  }
  return true;
}

// Zero bytes, as many as a hole holds: characters of the line, in either encoding.
bool takehole(Bytes &b, unsigned long long length) {
  if (b.ctrlZ) {
    b.restHasText = true;
    b.lineStart = false;
    return true;
  }
  if (!b.utf8 && b.lineDecoder.inside()) {
    if (!b.lineBad) b.lineBadColumn = b.column + 1;
    b.lineBad = true;
    b.lineDecoder = utf8::Decoder();
  }
  b.atStart = false;
  b.before = 0;
  b.lineStart = false;
  b.column += static_cast<long long>(length);
  return true;
}

}  // namespace

size_t firstcontrol(const char *text, size_t length) {
  const unsigned char *bytes = reinterpret_cast<const unsigned char *>(text);
  size_t k = 0;
  while (k + 8 <= length && controlBytes(wordat(bytes + k)) == 0) k += 8;
  while (k < length && bytes[k] >= 0x20 && bytes[k] != 0x7F) ++k;
  return k;
}

bool checkbytes(int fd, bool utf8, const std::vector<long> &shown, Findings &findings) {
  Bytes b;
  b.utf8 = utf8;
  b.shown = &shown;
  b.findings = &findings;
  if (!eachchunk(
          fd,
          [&](const unsigned char *bytes, size_t length) { return takechunk(b, bytes, length); },
          [&](unsigned long long length) { return takehole(b, length); })) {
    return false;
  }
  if (b.ctrlZ && b.restHasText) {
    // The line the Ctrl-Z stands in is lost from there on, and every line after it.
    const long lines = b.lostLines + (b.lineStart ? 0 : 1);
    findings.warnat(b.ctrlZLine, columnof(b.ctrlZColumn), "strg-z",
                    "ein Strg-Z (\\x1A) beendet hier die Datei f\xC3\xBCr das Programm: " +
                        number(lines, "Zeile", "Zeilen") + " danach mit " +
                        number(b.lostQuestions, "Frage", "Fragen") + " werden nie gelesen");
  }
  if (b.ctrlZ) {
    b.line = b.ctrlZLine;
  } else if (b.column > 0) {
    endline(b);
  }
  if (utf8) return true;
  if (b.goodLines > 0 && !b.badLines.empty()) {
    // Mostly UTF-8: a few lines keep the whole file from being read as UTF-8.
    for (const auto &[line, column] : b.badLines) {
      findings.warnat(line, columnof(column), "kodierung-gemischt",
                      "die Zeile ist nicht UTF-8-kodiert, anders als " +
                          number(b.goodLines, "andere Zeile", "andere Zeilen") +
                          ": wegen solcher Zeilen wird die ganze Datei als CP437 gelesen und "
                          "jeder Umlaut falsch angezeigt; bitte diese Zeilen korrigieren, nicht "
                          "die ganze Datei umwandeln");
    }
    findings.unlisted[kWarnung] += static_cast<size_t>(b.moreBadLines);
    return true;
  }
  if (b.latin1 == 0 || b.latin1 <= b.cp437) return true;
  findings.warnat(b.firstLatin1, columnof(b.firstLatin1Column), "kodierung",
                  "die Datei ist nicht UTF-8-kodiert; ihre Umlaute sehen nach Latin-1 oder "
                  "Windows-1252 aus und werden falsch angezeigt: bitte die Datei als UTF-8 "
                  "speichern");
  return true;
}

}  // namespace authors
