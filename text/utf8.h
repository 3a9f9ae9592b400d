// SPDX-License-Identifier: MIT
// The program's one UTF-8 decoder. It takes one byte at a time, so that a character may span two
// chunks of a file; it accepts only the shortest form of each character and no surrogates, as a
// UTF-8 file must be.
#pragma once

namespace utf8 {

// What add() gives besides a character.
constexpr char32_t kMore = 0xFFFFFFFE;     // the character goes on in the next byte
constexpr char32_t kInvalid = 0xFFFFFFFF;  // these bytes are no UTF-8

class Decoder {
 public:
  // Takes the next byte and gives the character it ends, kMore, or kInvalid; after kInvalid
  // the decoder starts afresh with the next byte.
  char32_t add(unsigned char byte) {
    if (need_ == 0) return start(byte);
    if ((byte & 0xC0) != 0x80) {
      need_ = 0;
      return kInvalid;
    }
    value_ = (value_ << 6) | (byte & 0x3F);
    if (--need_ > 0) return kMore;
    return complete();
  }

  // Whether a character has begun and is not yet whole.
  bool inside() const { return need_ > 0; }

 private:
  char32_t start(unsigned char byte) {
    if (byte < 0x80) return byte;
    if (byte >= 0xC2 && byte <= 0xDF) return begin(byte & 0x1F, 1);
    if (byte >= 0xE0 && byte <= 0xEF) return begin(byte & 0x0F, 2);
    if (byte >= 0xF0 && byte <= 0xF4) return begin(byte & 0x07, 3);
    return kInvalid;
  }

  char32_t begin(char32_t bits, int continuation) {
    value_ = bits;
    need_ = continuation;
    length_ = continuation + 1;
    return kMore;
  }

  char32_t complete() const {
    bool overlong = (length_ == 3 && value_ < 0x800) || (length_ == 4 && value_ < 0x10000);
    bool surrogate = value_ >= 0xD800 && value_ <= 0xDFFF;
    return overlong || surrogate || value_ > 0x10FFFF ? kInvalid : value_;
  }

  char32_t value_ = 0;
  int need_ = 0;
  int length_ = 0;
};

// The length of the character that `lead` begins in valid UTF-8.
inline int sequenceLength(unsigned char lead) {
  return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

}  // namespace utf8
