// SPDX-License-Identifier: MIT
// What a question file's bytes say its text and lines are, worked out in one go over the whole
// file: the literal model of the text mode that the line reader, which works chunk by chunk,
// is held against.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "src/questionfile/linereader.h"
#include "src/questionfile/questionfile.h"
#include "text/cp437.h"

namespace fuzzinput {

// Whether the bytes up to the first Ctrl-Z are valid UTF-8 with a character beyond ASCII, worked
// out byte by byte from the definition (no overlong forms, no surrogates, nothing past U+10FFFF).
// Written apart from the program's decoder (text/utf8.h) on purpose: a fault in that one must
// not be shared by the code that judges it.
inline bool isUtf8ByDefinition(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\x1a'));
  bool beyond = false;
  for (size_t i = 0; i < bytes.size();) {
    unsigned char lead = static_cast<unsigned char>(bytes[i]);
    int extra = lead < 0x80   ? 0
                : lead < 0xC0 ? -1
                : lead < 0xE0 ? 1
                : lead < 0xF0 ? 2
                : lead < 0xF8 ? 3
                              : -1;
    if (extra < 0 || i + extra >= bytes.size() + (extra == 0 ? 1 : 0)) return false;
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      unsigned char next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    char32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (c < least[extra] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return false;
    beyond = beyond || extra > 0;
    i += extra + 1;
  }
  return beyond;
}

// `first`: the bytes open the file, where a byte-order mark is dropped.
inline std::string expectedText(std::string_view bytes, bool first = true) {
  bytes = bytes.substr(0, bytes.find('\x1a'));
  std::string text;
  const auto *u = reinterpret_cast<const unsigned char *>(bytes.data());
  if (!isUtf8ByDefinition(bytes)) {
    for (char c : bytes) {
      if (c != '\r') text += c;
    }
    return text;
  }
  for (size_t i = 0; i < bytes.size();) {
    int extra = u[i] < 0x80 ? 0 : u[i] < 0xE0 ? 1 : u[i] < 0xF0 ? 2 : 3;
    char32_t character = extra == 0 ? u[i] : u[i] & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) character = (character << 6) | (u[i + k] & 0x3F);
    bool byteOrderMark = first && i == 0 && character == 0xFEFF;
    i += extra + 1;
    if (byteOrderMark || character == '\r') continue;
    text += static_cast<char>(cp437ofcharacter(character));
  }
  return text;
}

// The text as a stream gives it: with a line end after a last line without one; an empty text
// is one empty line.
inline std::string withLineEnd(std::string text) {
  if (text.empty() || text.back() != '\n') text += '\n';
  return text;
}

// The lines of a text (with its last line end), each cut at the limit, as the reader keeps it.
inline std::vector<std::string> linesOf(const std::string &text) {
  std::vector<std::string> lines;
  for (size_t from = 0; from < text.size();) {
    const size_t end = text.find('\n', from);
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

// The line reader over the file at `path` from its start, in reads of `room` bytes; whether
// it gives `lines` (the model's, whole), each with its length, and then its end.
inline bool readsLines(const char *path, bool utf8, size_t room,
                       const std::vector<std::string> &lines) {
  std::vector<unsigned char> buffer(room);
  Tlinereader reader;
  reader.fd = open(path, O_RDONLY | O_CLOEXEC);
  reader.decode = utf8;
  reader.size = lseek(reader.fd, 0, SEEK_END);
  reader.raw = buffer.data();
  reader.room = room;
  startreading(reader, 0);
  char text[kLineBuffer];
  bool same = true;
  for (const std::string &line : lines) {
    const long long length = readline(reader, text, kMaxLineLength);
    const std::string kept = line.substr(0, kMaxLineLength);
    same = same && length == static_cast<long long>(line.size()) &&
           std::string(text, kept.size()) == kept && text[kept.size()] == '\0';
  }
  same = same && readline(reader, text, kMaxLineLength) == -1 && !reader.failed;
  close(reader.fd);
  return same;
}

}  // namespace fuzzinput
