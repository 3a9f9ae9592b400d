// SPDX-License-Identifier: MIT
// The bytes of a question file as the authors' check reads them, past the line reader, in one
// pass; a byte-order mark inside the file is told too.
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

int columnof(long long column) {
  return static_cast<int>(std::min<long long>(column, INT_MAX));
}

bool isletter(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || byte >= 0x80;
}

struct Bytes {
  bool utf8;
  const std::vector<long> *shown;       // the lines whose text is shown, in order
  const std::vector<long> *named;       // line 1 and the class lines, in order
  size_t nextShown = 0, nextNamed = 0;  // where the line being read stands among them
  Findings *findings;
  long line = 1;
  long long column = 0;  // characters of the line so far
  bool lineShown = false, lineNamed = false;
  bool controlSeen = false;  // the line's first control character is told
  long ctrlZLine = 0;        // where a Ctrl-Z ends the file for the program; 0 for none
  long long ctrlZColumn = 0;
  bool restHasText = false;  // behind the Ctrl-Z
  long lostLines = 0;
  long lostQuestions = 0;
  bool lineStart = true;  // behind the Ctrl-Z: at the start of a line
  // UTF-8 files: the characters of the line already reported, and a byte-order mark inside the
  // file, told once the character after it is known.
  utf8::Decoder decoder;
  bool atStart = true;
  std::u32string seen;
  long markLine = 0;
  long long markColumn = 0;
  // Other files: the letters that tell the encoding, and which lines are UTF-8 and which not.
  size_t latin1 = 0, cp437 = 0;
  long firstLatin1 = 0;
  long long firstLatin1Column = 0;
  unsigned char before = '\n';
  utf8::Decoder lineDecoder;
  long long lineBadColumn = 0, lineGoodColumn = 0;  // their first columns; 0 for none
  long long sequenceColumn = 0;                     // where the UTF-8 sequence being read began
  // The first lines of each kind, and their first column; and how many beyond those.
  std::vector<std::pair<long, long long>> goodLines, badLines;
  long moreGoodLines = 0, moreBadLines = 0;
};

// Whether `line` is among the lines of `lines` from `next` on; `next` moves past the lines
// before it, for the lines come in order.
bool among(const std::vector<long> &lines, size_t &next, long line) {
  while (next < lines.size() && lines[next] < line) ++next;
  return next < lines.size() && lines[next] == line;
}

void lookatline(Bytes &b) {
  b.lineShown = among(*b.shown, b.nextShown, b.line);
  b.lineNamed = among(*b.named, b.nextNamed, b.line);
  b.controlSeen = false;
}

void keepline(std::vector<std::pair<long, long long>> &lines, long &more, long line,
              long long column) {
  if (lines.size() < kMostListed) {
    lines.emplace_back(line, column);
  } else {
    ++more;
  }
}

// A byte-order mark inside the file, where another file was joined to it; `next` the
// character after it.
void tellmark(Bytes &b, char32_t next) {
  if (b.markLine == 0) return;
  std::string text =
      "unsichtbares Byte-Order-Zeichen (U+FEFF), wohl vom Anfang einer "
      "angeh\xC3\xA4ngten Datei";
  if (b.markColumn == 1 && (next == '?' || next == '!')) {
    text += std::string(": die Zeile beginnt deshalb nicht mit '") + static_cast<char>(next) +
            "', und " + (next == '?' ? "die Frage" : "die Antwort") +
            " wird \xC3\xBC"
            "bersprungen; bitte das Zeichen l\xC3\xB6schen";
  } else {
    text += ": bitte l\xC3\xB6schen";
  }
  b.findings->warnat(b.markLine, columnof(b.markColumn), "byte-order-zeichen", text);
  b.markLine = 0;
}

void endline(Bytes &b) {
  if (b.utf8) {
    tellmark(b, '\n');
  } else {
    if (b.lineBadColumn != 0) {
      keepline(b.badLines, b.moreBadLines, b.line, b.lineBadColumn);
    } else if (b.lineGoodColumn != 0) {
      keepline(b.goodLines, b.moreGoodLines, b.line, b.lineGoodColumn);
    }
    b.lineBadColumn = b.lineGoodColumn = 0;
    b.lineDecoder = utf8::Decoder();
  }
  b.seen.clear();
  ++b.line;
  b.column = 0;
  lookatline(b);
}

// A control character of the file itself, the first of a line that is shown. A tab between
// the class names of line 1 is told as a separator, once.
void takecontrol(Bytes &b, char32_t c) {
  if (!b.lineShown || b.controlSeen || b.column > kMaxLineLength) return;
  if (b.line == 1 && c == '\t') return;
  b.controlSeen = true;
  // The byte itself stands in the text: the report's safe form shows it as its escape.
  const std::string byte(1, static_cast<char>(c));
  std::string text;
  if (c == 0) {
    text = "ein Nullbyte (" + byte +
           "): der Text endet f\xC3\xBCr das Programm hier, der Rest der Zeile wird nicht "
           "angezeigt";
  } else if (c == '\t') {
    text = "der Tabulator (" + byte + ") wird als Leerzeichen angezeigt";
  } else {
    text = "das Steuerzeichen " + byte + " wird als " + quoted(byte) + " angezeigt";
  }
  b.findings->warnat(b.line, columnof(b.column), "steuerzeichen", text);
}

// The characters that look like a blank, or like nothing, in a name: the name then matches
// no class, or no name matches its class.
const char *invisible(char32_t c) {
  switch (c) {
    case 0x00A0:
      return "ein gesch\xC3\xBCtztes Leerzeichen (U+00A0), kein gew\xC3\xB6hnliches";
    case 0x202F:
      return "ein schmales gesch\xC3\xBCtztes Leerzeichen (U+202F), kein gew\xC3\xB6hnliches";
    case 0x200B:
      return "ein Leerzeichen ohne Breite (U+200B), das nicht zu sehen ist";
    case 0x00AD:
      return "ein weiches Trennzeichen (U+00AD), das nicht zu sehen ist";
    default:
      return nullptr;
  }
}

void tellinvisible(Bytes &b, char32_t c) {
  const bool blank = c == 0x00A0 || c == 0x202F;
  b.findings->warnat(b.line, columnof(b.column), "unsichtbares-zeichen",
                     std::string("im Namen steht ") + invisible(c) + ": bitte hier " +
                         (blank ? "durch ein Leerzeichen ersetzen" : "l\xC3\xB6schen"));
}

void takeutf8(Bytes &b, unsigned char byte) {
  const char32_t c = b.decoder.add(byte);
  if (c == utf8::kMore) return;
  if (c == 0xFEFF && b.atStart) {
    b.atStart = false;
    return;
  }
  b.atStart = false;
  ++b.column;
  if (c != 0xFEFF) tellmark(b, c);
  if (c < 0x20 || c == 0x7F) takecontrol(b, c);
  if (c < 0x80 || c == utf8::kInvalid) return;
  if (c == 0xFEFF) {
    b.markLine = b.line;
    b.markColumn = b.column;
    return;
  }
  if (b.lineNamed && invisible(c) != nullptr) {
    tellinvisible(b, c);
    return;
  }
  if (console::unicodeToCp437(c) >= 0) return;
  if (!b.lineShown || b.seen.find(c) != std::u32string::npos) return;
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

// The line, read as UTF-8, has a byte at `column` that is no part of a character.
void markbad(Bytes &b, long long column) {
  if (b.lineBadColumn == 0) b.lineBadColumn = column;
}

void takeother(Bytes &b, unsigned char byte, unsigned char after) {
  ++b.column;
  if (byte < 0x20 || byte == 0x7F) takecontrol(b, byte);
  // CP437's no-break space, as a DOS editor types it.
  if (byte == 0xFF && b.lineNamed) tellinvisible(b, 0x00A0);
  if (byte >= 0x80) {
    // The line as UTF-8: any byte beyond ASCII that is no part of a character marks it.
    if (!b.lineDecoder.inside()) b.sequenceColumn = b.column;
    const char32_t c = b.lineDecoder.add(byte);
    if (c == utf8::kInvalid) {
      markbad(b, b.column);
    } else if (c != utf8::kMore) {
      if (b.lineGoodColumn == 0) b.lineGoodColumn = b.sequenceColumn;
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
    markbad(b, b.column);
    b.lineDecoder = utf8::Decoder();
  }
  b.before = byte;
}

void takechunk(Bytes &b, const unsigned char *bytes, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const unsigned char byte = bytes[i];
    if (b.ctrlZLine != 0) {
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
    if (b.utf8) {
      takeutf8(b, byte);
    } else {
      takeother(b, byte, i + 1 < length ? bytes[i + 1] : ' ');
    }
  }
}

// Zero bytes, as many as a hole holds: characters of the line, in either encoding.
void takehole(Bytes &b, unsigned long long length) {
  if (b.ctrlZLine != 0) {
    b.restHasText = true;
    b.lineStart = false;
    return;
  }
  if (!b.utf8 && b.lineDecoder.inside()) {
    markbad(b, b.column + 1);
    b.lineDecoder = utf8::Decoder();
  }
  b.atStart = false;
  b.before = 0;
  ++b.column;
  takecontrol(b, 0);
  b.column += static_cast<long long>(length) - 1;
}

// Hands the file's bytes to the scan a chunk at a time, and each hole of a sparse file as its
// length: zero bytes that need no reading. False on a read error.
bool scan(int fd, Bytes &b) {
  static unsigned char chunk[kTextChunk];
  struct stat status;
  const off_t size = fstat(fd, &status) == 0 ? status.st_size : 0;
  for (off_t offset = 0;;) {
    const off_t holed = holeat(fd, offset, size);
    if (holed > 0) {
      takehole(b, static_cast<unsigned long long>(holed));
      offset += holed;
    }
    const ssize_t got = readat(fd, chunk, sizeof chunk, offset);
    if (got < 0) return false;
    if (got == 0) return true;
    offset += got;
    takechunk(b, chunk, static_cast<size_t>(got));
  }
}

}  // namespace

bool checkbytes(int fd, bool utf8, const std::vector<long> &shown, const std::vector<long> &named,
                Findings &findings) {
  Bytes b;
  b.utf8 = utf8;
  b.shown = &shown;
  b.named = &named;
  b.findings = &findings;
  lookatline(b);
  if (!scan(fd, b)) return false;
  if (b.ctrlZLine != 0 && b.restHasText) {
    // The line the Ctrl-Z stands in is lost from there on, and every line after it.
    const long lines = b.lostLines + (b.lineStart ? 0 : 1);
    findings.warnat(b.ctrlZLine, columnof(b.ctrlZColumn), "strg-z",
                    "ein Strg-Z (\x1A) beendet hier die Datei f\xC3\xBCr das Programm: " +
                        number(lines, "Zeile", "Zeilen") + " danach mit " +
                        number(b.lostQuestions, "Frage", "Fragen") + " werden nie gelesen");
  }
  if (b.ctrlZLine == 0 && b.column > 0) endline(b);
  if (utf8) return true;
  const long good = static_cast<long>(b.goodLines.size()) + b.moreGoodLines;
  const long bad = static_cast<long>(b.badLines.size()) + b.moreBadLines;
  if (good > 0 && bad > 0) {
    // Lines of both kinds: the fewer are the ones to mend. Either way the file is read as
    // CP437, the encoding of the lines that are not UTF-8.
    const bool fewUtf8 = good < bad;
    const auto &lines = fewUtf8 ? b.goodLines : b.badLines;
    const std::string text =
        fewUtf8 ? "die Zeile ist UTF-8-kodiert, " + number(bad, "andere Zeile", "andere Zeilen") +
                      " dagegen nicht: die Datei wird als CP437 gelesen, und die Umlaute dieser "
                      "Zeile werden falsch angezeigt; bitte diese Zeilen korrigieren"
                : "die Zeile ist nicht UTF-8-kodiert, " +
                      number(good, "andere Zeile", "andere Zeilen") +
                      " dagegen schon: wegen solcher Zeilen wird die ganze Datei als CP437 "
                      "gelesen und jeder Umlaut falsch angezeigt; bitte diese Zeilen "
                      "korrigieren, nicht die ganze Datei umwandeln";
    for (const auto &[line, column] : lines) {
      findings.warnat(line, columnof(column), "kodierung-gemischt", text);
    }
    findings.unlisted[kWarnung] += static_cast<size_t>(fewUtf8 ? b.moreGoodLines : b.moreBadLines);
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
