// SPDX-License-Identifier: MIT
// The question file's bytes scanned in bulk, 16 or 64 bytes a step with SSE2 and a word at a
// time without: runs of ASCII, whether the bytes are UTF-8, continuation bytes, the fields of a
// line. The start-up pass reads every byte of the file through these.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/questionfile/linefault.h"
#include "src/records.h"
#include "text/utf8.h"

constexpr unsigned char kCtrlZ = 0x1A;

// Follows UTF-8 byte by byte, chunk by chunk, so that a sequence may span two chunks: whether
// the bytes are well-formed, whether any goes beyond ASCII, and the character each complete
// sequence stands for.
struct Tutf8decoder {
  utf8::Decoder sequence;
  char32_t value = 0;  // the character that the last complete sequence stands for
  bool valid = true;
  bool beyondascii = false;

  void add(unsigned char byte) {
    beyondascii |= byte >= 0x80;
    char32_t character = sequence.add(byte);
    if (character == utf8::kInvalid) {
      valid = false;
    } else if (character != utf8::kMore) {
      value = character;
    }
  }
  // Whether a sequence has begun and is not yet whole.
  bool inside() const { return sequence.inside(); }
};

// The number of bytes that have their top bit set in a word whose other bits are clear.
inline unsigned counttopbits(uint64_t word) {
  return static_cast<unsigned>(((word >> 7) * 0x0101010101010101ull) >> 56);
}

// A byte 0x80 in each byte of `word` that is zero.
inline uint64_t zerobytes(uint64_t word) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  return ~(((word & kLow7) + kLow7) | word | kLow7);
}

// The number of leading bytes below 0x80, up to `length`.
size_t asciirun(const unsigned char *bytes, size_t length);

// Follows `length` bytes, the common characters the short way; false once they cannot be UTF-8.
bool addbytes(Tutf8decoder &decoder, const unsigned char *bytes, size_t length);

// Whether what `decoder` followed is UTF-8 that goes beyond ASCII, every sequence whole.
bool isutf8(const Tutf8decoder &decoder);

// Whether the bytes up to the first Ctrl-Z are valid UTF-8 with at least one character beyond
// ASCII; such a file is converted, any other is taken byte for byte.
bool isutf8text(const unsigned char *bytes, size_t length);

// The continuation bytes (10xxxxxx) among `length` bytes.
size_t countcontinuations(const unsigned char *bytes, size_t length);

// The fields of `text` (its `length` bytes up to the first zero byte) as measurefields finds
// them, its characters counted as UTF-8 where `utf8`, the separators found 16 bytes at a time.
// A fast path of the field rule for the start-up pass, which measures every class line; the
// load fuzzer holds it against the rule.
void measurefast(const char *text, size_t length, bool utf8, Tcheckedline &line);
