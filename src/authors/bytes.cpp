// SPDX-License-Identifier: MIT
// The bytes of a question file as the authors' check reads them, past the line reader: its
// encoding, a Ctrl-Z with text behind it, and the characters that CP437 lacks.
#include "src/authors/bytes.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "src/questionfile/questionfile.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace authors {
namespace {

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
    // The hole is found as the reader finds it, by a text source standing there.
    Ttextsource at;
    at.fd = fd;
    at.offset = offset;
    const off_t holed = at.skiphole(size);
    if (holed > 0) {
      hole(static_cast<unsigned long long>(holed));
      offset += holed;
    }
    const ssize_t got = readat(fd, chunk, sizeof chunk, offset);
    if (got < 0) return false;
    if (got == 0) return true;
    offset += got;
    take(chunk, static_cast<size_t>(got));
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

void takechunk(Bytes &b, const unsigned char *bytes, size_t length) {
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
      continue;
    }
    b.lineStart = false;
    if (b.utf8) {
      takeutf8(b, byte);
    } else {
      takeother(b, byte, i + 1 < length ? bytes[i + 1] : ' ');
    }
  }
}

// Zero bytes, as many as a hole holds: characters of the line, in either encoding.
void takehole(Bytes &b, unsigned long long length) {
  if (b.ctrlZ) {
    b.restHasText = true;
    b.lineStart = false;
    return;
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
}

}  // namespace

size_t firstcontrol(const char *text, size_t length) {
  const unsigned char *bytes = reinterpret_cast<const unsigned char *>(text);
  size_t k = 0;
  while (k < length && bytes[k] >= 0x20 && bytes[k] != 0x7F) ++k;
  return k;
}

bool checkbytes(int fd, bool utf8, const std::vector<long> &shown, Findings &findings) {
  Bytes b;
  b.utf8 = utf8;
  b.shown = &shown;
  b.findings = &findings;
  if (!eachchunk(
          fd, [&](const unsigned char *bytes, size_t length) { takechunk(b, bytes, length); },
          [&](unsigned long long length) { takehole(b, length); })) {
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
