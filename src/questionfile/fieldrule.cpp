// SPDX-License-Identifier: MIT
// The field splitting rule, the one definition every reader of class lines is held against,
// and its one-pass form for the rounds.
#include "src/questionfile/fieldrule.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstring>

int nextfield(const char *text, int start, int *next) {
  int end = start;
  if (text[end] != '\0') {
    ++end;
    end = static_cast<int>(strchrnul(text + end, ';') - text);
  }
  *next = text[end] == ';' && text[end + 1] != '\0' ? end + 1 : -1;
  return end - start;
}

namespace {

// The fields found so far, told the separators in order and then the terminator.
struct Tfieldfinder {
  Tfield *next;   // where the next field goes
  Tfield *limit;  // past the last one that may be found
  int start = 0;  // where the field being read begins

  // Whether the line may have more fields after the ';' at `at`.
  bool separator(int at) {
    if (at == start) return true;  // a field's first character
    *next++ = {start, at - start};
    start = at + 1;
    return next != limit;
  }
  // The last field, where it has a first character (a ';' at the end of the line opens none);
  // an empty line is one empty field.
  void end(int at) {
    if (start < at || at == 0) *next++ = {start, at - start};
  }
};

}  // namespace

int findfields(const char *text, size_t length, int most, Tfield *fields) {
  const void *zero = std::memchr(text, '\0', length);
  const int n = static_cast<int>(zero ? static_cast<const char *>(zero) - text : length);
  Tfieldfinder finder{fields, fields + most};
  auto found = [&] { return static_cast<int>(finder.next - fields); };
  int i = 0;
#if defined(__SSE2__)
  const __m128i semicolons = _mm_set1_epi8(';');
  auto separators = [&](int at) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, semicolons)));
  };
  auto take = [&](int at, unsigned mask) {
    for (; mask != 0; mask &= mask - 1) {
      if (!finder.separator(at + __builtin_ctz(mask))) return false;
    }
    return true;
  };
  for (; i + 16 <= n; i += 16) {
    if (!take(i, separators(i))) return found();
  }
  // The bytes short of a block: the block that ends with them, those taken shifted out.
  if (i > 0 && i < n) {
    if (!take(i, separators(n - 16) >> (16 - (n - i)))) return found();
    i = n;
  }
#endif
  for (; i < n; ++i) {
    if (text[i] == ';' && !finder.separator(i)) return found();
  }
  finder.end(n);
  return found();
}
