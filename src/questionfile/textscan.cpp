// SPDX-License-Identifier: MIT
// The bulk scans of the question file's bytes; each has a plain loop for the bytes short of a
// block, and the plain form alone where SSE2 is missing.
#include "src/questionfile/textscan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

#if defined(__SSE2__)
// Checks 16 bytes at once where they are ASCII and two-byte sequences only (every letter of
// CP437 beyond ASCII is one): a lead byte C2..DF must be followed by a continuation byte 80..BF
// and every continuation byte must follow a lead. `carry`: the block before ended on a lead.
// Returns the bytes checked, stopping before a block with anything else.
size_t checktwobytesequences(const unsigned char *bytes, size_t length, Tutf8decoder &decoder) {
  const __m128i leadlow = _mm_set1_epi8(static_cast<char>(0xC2 - 1));
  const __m128i leadhigh = _mm_set1_epi8(static_cast<char>(0xDF + 1));
  const __m128i continuationhigh = _mm_set1_epi8(static_cast<char>(0xBF + 1));
  unsigned carry = 0;
  size_t i = 0;
  // 64 bytes a step while the blocks pass, their masks joined into words: the tests are then
  // made once for four blocks, and a block that fails is found again by the step below.
  for (; i + 64 <= length; i += 64) {
    uint64_t high = 0;
    uint64_t lead = 0;
    uint64_t continuation = 0;
    for (int b = 0; b < 4; ++b) {
      __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i) + b);
      __m128i leads =
          _mm_and_si128(_mm_cmpgt_epi8(block, leadlow), _mm_cmplt_epi8(block, leadhigh));
      high |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(block))) << (16 * b);
      lead |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(leads))) << (16 * b);
      continuation |= static_cast<uint64_t>(static_cast<unsigned>(
                          _mm_movemask_epi8(_mm_cmplt_epi8(block, continuationhigh))))
                      << (16 * b);
    }
    if ((high & ~(lead | continuation)) != 0 || continuation != ((lead << 1) | carry)) break;
    decoder.beyondascii |= high != 0;
    carry = static_cast<unsigned>(lead >> 63);
  }
  for (; i + 16 <= length; i += 16) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i));
    unsigned high = static_cast<unsigned>(_mm_movemask_epi8(block));
    if (high == 0 && carry == 0) continue;
    // As signed bytes the leads are -62..-33 and the continuation bytes -128..-65.
    unsigned lead = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpgt_epi8(block, leadlow), _mm_cmplt_epi8(block, leadhigh))));
    unsigned continuation =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(block, continuationhigh)));
    if ((high & ~(lead | continuation)) != 0 || continuation != (((lead << 1) | carry) & 0xFFFF)) {
      break;
    }
    decoder.beyondascii = true;
    carry = lead >> 15;
  }
  if (carry != 0) {
    // The last lead's continuation is the first byte of what the caller reads on.
    decoder.add(bytes[i - 1]);
  }
  return i;
}
#endif

// The number of bits set in a mask of 16 bytes.
inline unsigned countbits16(unsigned mask) {
  mask = mask - ((mask >> 1) & 0x5555u);
  mask = (mask & 0x3333u) + ((mask >> 2) & 0x3333u);
  mask = (mask + (mask >> 4)) & 0x0F0Fu;
  return (mask + (mask >> 8)) & 0x1Fu;
}

size_t countcharacters(const char *text, size_t length, bool utf8) {
  if (!utf8) return length;
  return length - countcontinuations(reinterpret_cast<const unsigned char *>(text), length);
}

// The fields of the common line, where no ';' stands where a field begins, so every ';' ends
// one: the start-up's tight loop on class lines. False where that does not hold or a UTF-8
// field's characters must be counted; the rule's own way then.
bool measurecommon(const char *text, size_t n, bool utf8, Tcheckedline &line) {
  size_t longest = 0;
  size_t start = 0;  // where the field being read begins
  int separators = 0;
  auto separator = [&](size_t at) {
    if (at == start) return false;
    longest = std::max(longest, at - start);
    start = at + 1;
    ++separators;
    return true;
  };
  size_t i = 0;
#if defined(__SSE2__)
  // 64 bytes a step, the separators of four blocks in one word.
  const __m128i semicolons = _mm_set1_epi8(';');
  for (; i + 64 <= n; i += 64) {
    uint64_t mask = 0;
    for (int b = 0; b < 4; ++b) {
      __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i) + b);
      unsigned found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, semicolons)));
      mask |= static_cast<uint64_t>(found) << (16 * b);
    }
    for (; mask != 0; mask &= mask - 1) {
      if (!separator(i + static_cast<size_t>(__builtin_ctzll(mask)))) return false;
    }
  }
  for (; i + 16 <= n; i += 16) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, semicolons)));
    for (; mask != 0; mask &= mask - 1) {
      if (!separator(i + static_cast<size_t>(__builtin_ctz(mask)))) return false;
    }
  }
#endif
  for (; i < n; ++i) {
    if (text[i] == ';' && !separator(i)) return false;
  }
  // A ';' at the end opens no field; an empty line is one empty field.
  bool last = n == 0 || start < n;
  if (last) longest = std::max(longest, n - start);
  if (utf8 && longest > static_cast<size_t>(kMaxNameLength)) return false;
  line.fields = separators + (last ? 1 : 0);
  line.longestfield = static_cast<int>(longest);
  return true;
}

}  // namespace

size_t asciirun(const unsigned char *bytes, size_t length) {
  size_t n = 0;
#if defined(__SSE2__)
  // Four blocks folded into one test: on an ASCII file this runs over every byte of it.
  for (; n + 64 <= length; n += 64) {
    const __m128i *block = reinterpret_cast<const __m128i *>(bytes + n);
    __m128i any =
        _mm_or_si128(_mm_or_si128(_mm_loadu_si128(block), _mm_loadu_si128(block + 1)),
                     _mm_or_si128(_mm_loadu_si128(block + 2), _mm_loadu_si128(block + 3)));
    if (_mm_movemask_epi8(any) != 0) break;
  }
  for (; n + 16 <= length; n += 16) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + n));
    if (_mm_movemask_epi8(block) != 0) break;
  }
#endif
  for (; n + 8 <= length; n += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + n, 8);
    if (word & 0x8080808080808080ull) break;
  }
  while (n < length && bytes[n] < 0x80) ++n;
  return n;
}

bool addbytes(Tutf8decoder &decoder, const unsigned char *bytes, size_t length) {
  size_t i = 0;
  while (i < length && decoder.valid) {
    if (!decoder.inside()) {
#if defined(__SSE2__)
      i += checktwobytesequences(bytes + i, length - i, decoder);
      if (decoder.inside()) continue;
#endif
      i += asciirun(bytes + i, length - i);
      while (i + 1 < length && bytes[i] >= 0xC2 && bytes[i] <= 0xDF &&
             (bytes[i + 1] & 0xC0) == 0x80) {
        decoder.beyondascii = true;
        i += 2;
        while (i < length && bytes[i] < 0x80) ++i;
      }
      if (i == length) break;
    }
    decoder.add(bytes[i++]);
  }
  return decoder.valid;
}

bool isutf8(const Tutf8decoder &decoder) {
  return decoder.valid && !decoder.inside() && decoder.beyondascii;
}

bool isutf8text(const unsigned char *bytes, size_t length) {
  const void *ctrlz = std::memchr(bytes, kCtrlZ, length);
  if (ctrlz) length = static_cast<const unsigned char *>(ctrlz) - bytes;
  Tutf8decoder decoder;
  addbytes(decoder, bytes, length);
  return isutf8(decoder);
}

size_t countcontinuations(const unsigned char *bytes, size_t length) {
  size_t count = 0;
  size_t i = 0;
#if defined(__SSE2__)
  // 10xxxxxx are the bytes below 0xC0 as signed bytes, counted in byte lanes that are summed
  // before they can overflow.
  const __m128i leadbytes = _mm_set1_epi8(static_cast<char>(0xC0));
  auto continuations = [&](size_t at) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + at));
    return _mm_cmplt_epi8(block, leadbytes);  // -1 in a lane for each
  };
  auto sum = [&](__m128i lanes) {
    __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    count += static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  };
  // 64 bytes a step, up to 4 a lane: 63 steps fill a lane to no more than 252.
  while (i + 64 <= length) {
    __m128i lanes = _mm_setzero_si128();
    for (size_t steps = std::min<size_t>((length - i) / 64, 63); steps > 0; --steps, i += 64) {
      __m128i pair = _mm_add_epi8(continuations(i), continuations(i + 16));
      __m128i other = _mm_add_epi8(continuations(i + 32), continuations(i + 48));
      lanes = _mm_sub_epi8(lanes, _mm_add_epi8(pair, other));
    }
    sum(lanes);
  }
  if (i + 16 <= length) {
    __m128i lanes = _mm_setzero_si128();
    for (; i + 16 <= length; i += 16) lanes = _mm_sub_epi8(lanes, continuations(i));
    sum(lanes);
  }
  // The bytes short of a block (a line's last ones, mostly): the block that ends with them,
  // the bytes counted already shifted out of its mask.
  if (i > 0 && i < length) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + length - 16));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(block, leadbytes)));
    return count + countbits16(mask >> (16 - (length - i)));
  }
#endif
  for (; i + 8 <= length; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    count += counttopbits(word & ~(word << 1) & 0x8080808080808080ull);
  }
  for (; i < length; ++i) count += (bytes[i] & 0xC0) == 0x80;
  return count;
}

void measurefast(const char *text, size_t length, bool utf8, Tcheckedline &line) {
  const char *zero = static_cast<const char *>(std::memchr(text, '\0', length));
  size_t n = zero ? static_cast<size_t>(zero - text) : length;
  if (measurecommon(text, n, utf8, line)) return;
  size_t longest = 0;
  int fields = 0;
  size_t start = 0;
  // A field of no more bytes than a name may have characters passes whatever its characters:
  // it counts by its bytes, and only a longer one is counted out.
  auto field = [&](size_t end) {
    ++fields;
    size_t bytes = end - start;
    if (bytes <= static_cast<size_t>(kMaxNameLength)) {
      longest = std::max(longest, bytes);
    } else if (bytes > longest) {
      longest = std::max(longest, countcharacters(text + start, bytes, utf8));
    }
  };
  auto separator = [&](size_t at) {
    if (at == start) return true;  // a field's first character
    field(at);
    start = at + 1;
    return start < n;
  };
  bool more = true;
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i semicolons = _mm_set1_epi8(';');
  for (; more && i + 16 <= n; i += 16) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, semicolons)));
    while (more && mask != 0) {
      more = separator(i + static_cast<size_t>(__builtin_ctz(mask)));
      mask &= mask - 1;
    }
  }
#endif
  for (; more && i < n; ++i) {
    if (text[i] == ';') more = separator(i);
  }
  if (more) field(std::max(n, start));
  line.fields = fields;
  line.longestfield = static_cast<int>(std::min<size_t>(longest, INT_MAX));
}
