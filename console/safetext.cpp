// SPDX-License-Identifier: MIT
// The one safe form of outside text, for every message and report that prints it.
#include "console/safetext.h"

#include <cstdio>

#include "console/utf8.h"

namespace console {
namespace {

void appendEscaped(std::string &out, const char *format, unsigned value) {
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, format, value);
  out += escaped;
}

}  // namespace

bool iscontrolcharacter(char32_t character) {
  return character < 0x20 || (character >= 0x7F && character <= 0x9F) ||
         (character >= 0x202A && character <= 0x202E) ||
         (character >= 0x2066 && character <= 0x2069);
}

std::string safetext(std::string_view bytes) {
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
    } else if (!iscontrolcharacter(character)) {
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

}  // namespace console
