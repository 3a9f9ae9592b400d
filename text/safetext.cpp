// SPDX-License-Identifier: MIT
// The one safe form of outside text, for every message and report that prints it.
#include "text/safetext.h"

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "text/output.h"
#include "text/utf8.h"

namespace console {
namespace {

void appendEscaped(std::string &out, const char *format, unsigned value) {
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, format, value);
  out += escaped;
}

// Whether `character` is a control that a terminal may act on: C0, DEL, C1, and the
// bidirectional embeddings, overrides and isolates (U+202A–U+202E, U+2066–U+2069).
bool isControlCharacter(char32_t character) {
  return character < 0x20 || (character >= 0x7F && character <= 0x9F) ||
         (character >= 0x202A && character <= 0x202E) ||
         (character >= 0x2066 && character <= 0x2069);
}

// The bytes in UTF-8 where the locale's character set is neither UTF-8 nor ASCII and iconv can
// convert them whole; else as they are.
std::string fromlocale(std::string_view bytes) {
  const char *charset = nl_langinfo(CODESET);
  if (writesUtf8(charset)) return std::string(bytes);
  iconv_t converter = iconv_open("UTF-8", charset);
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::string(bytes);
  std::string in(bytes);
  std::string out(in.size() * 4 + 4, '\0');
  char *from = in.data();
  char *to = out.data();
  size_t fromLeft = in.size();
  size_t toLeft = out.size();
  bool whole = iconv(converter, &from, &fromLeft, &to, &toLeft) != static_cast<size_t>(-1);
  iconv_close(converter);
  if (!whole) return std::string(bytes);
  out.resize(out.size() - toLeft);
  return out;
}

}  // namespace

std::string safeText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  utf8::Decoder decoder;
  size_t start = 0;  // where the character being decoded began
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (!decoder.inside()) start = i;
    const char32_t character = decoder.add(static_cast<unsigned char>(bytes[i]));
    if (character == utf8::kMore) continue;
    if (character == utf8::kInvalid) {
      // The first byte is no UTF-8; the ones after it are looked at afresh.
      appendEscaped(out, "\\x%02X", static_cast<unsigned char>(bytes[start]));
      i = start;
    } else if (character == '\\') {
      // Doubled, so that a typed "\x1B" never reads as the escape of a real ESC.
      out += "\\\\";
    } else if (!isControlCharacter(character)) {
      out.append(bytes, start, i + 1 - start);
    } else if (character < 0x80) {
      appendEscaped(out, "\\x%02X", static_cast<unsigned>(character));
    } else {
      appendEscaped(out, "\\u%04X", static_cast<unsigned>(character));
    }
  }
  // A character cut off by the end.
  if (decoder.inside()) {
    for (size_t i = start; i < bytes.size(); ++i) {
      appendEscaped(out, "\\x%02X", static_cast<unsigned char>(bytes[i]));
    }
  }
  return out;
}

std::string safeName(std::string_view bytes) {
  return safeText(fromlocale(bytes));
}

std::string shortenMiddle(std::string_view utf8, size_t width) {
  // The pieces that must stay whole: a character, or an escape of the safe form (a doubled
  // backslash among them).
  std::vector<std::string_view> pieces;
  for (size_t i = 0; i < utf8.size();) {
    size_t length = utf8::sequenceLength(static_cast<unsigned char>(utf8[i]));
    if (utf8[i] == '\\' && i + 1 < utf8.size()) {
      const char kind = utf8[i + 1];
      length = kind == 'x' ? 4 : kind == 'u' ? 6 : 2;  // else a doubled backslash
    }
    length = std::min(length, utf8.size() - i);
    pieces.push_back(utf8.substr(i, length));
    i += length;
  }
  // An escape is as wide as its characters; any other piece is one character.
  const auto columns = [](std::string_view piece) {
    return piece[0] == '\\' ? piece.size() : size_t{1};
  };
  size_t whole = 0;
  for (std::string_view piece : pieces) whole += columns(piece);
  if (whole <= width) return std::string(utf8);
  const std::string_view dots = "...";
  if (width <= dots.size()) return std::string(dots.substr(0, width));
  // The end is kept longer, for it holds the file's own name.
  size_t room = width - dots.size();
  size_t headRoom = room / 3;
  std::string head;
  size_t used = 0;
  size_t first = 0;
  for (; first < pieces.size(); ++first) {
    const size_t w = columns(pieces[first]);
    if (used + w > headRoom) break;
    head += pieces[first];
    used += w;
  }
  std::string tail;
  size_t tailUsed = 0;
  for (size_t last = pieces.size(); last > first; --last) {
    const size_t w = columns(pieces[last - 1]);
    if (used + tailUsed + w > room) break;
    tail.insert(0, pieces[last - 1]);
    tailUsed += w;
  }
  return head + std::string(dots) + tail;
}

}  // namespace console
