// SPDX-License-Identifier: MIT
// Glyphs for the locale's character set, and the end of the process when output is lost.
#include "text/output.h"

#include <langinfo.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "text/cp437.h"
#include "text/reasons.h"
#include "text/utf8.h"

namespace console {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

bool writesUtf8(const char *charset) {
  // The C locale's ASCII is a subset of UTF-8; writing UTF-8 there keeps umlauts readable.
  return std::strcmp(charset, "UTF-8") == 0 || std::strcmp(charset, "ANSI_X3.4-1968") == 0;
}

// Converts one character; '?' where the character set has no form for it, or only a byte that
// a terminal may take for a control: in an 8-bit set, 0x80 to 0x9F are the C1 controls to the
// Linux console (KOI8-R writes U+2321 as 0x9B, which it reads as CSI).
void appendConverted(std::string &out, iconv_t converter, const char *utf8, size_t length) {
  char buffer[16];
  char *in = const_cast<char *>(utf8);
  char *result = buffer;
  size_t inLeft = length;
  size_t outLeft = sizeof buffer;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter, &in, &inLeft, &result, &outLeft) == static_cast<size_t>(-1) ||
      (result - buffer == 1 && isC1Byte(static_cast<unsigned char>(buffer[0])))) {
    out += '?';
    return;
  }
  out.append(buffer, result - buffer);
}

// How many of the `count` bytes at `bytes` are printable ASCII (0x20 .. 0x7E) before the
// first that is not.
int printableRun(const unsigned char *bytes, int count) {
  int at = 0;
#if defined(__SSE2__)
  // As signed bytes the printable ones lie above 0x1F and below 0x7F; those from 0x80 are
  // negative.
  const __m128i belowFirst = _mm_set1_epi8(0x1F);
  const __m128i pastLast = _mm_set1_epi8(0x7F);
  for (; at + 16 <= count; at += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + at));
    const __m128i printable =
        _mm_and_si128(_mm_cmpgt_epi8(block, belowFirst), _mm_cmplt_epi8(block, pastLast));
    const unsigned others = ~static_cast<unsigned>(_mm_movemask_epi8(printable)) & 0xFFFFu;
    if (others != 0) return at + __builtin_ctz(others);
  }
#endif
  while (at < count && bytes[at] >= 0x20 && bytes[at] < 0x7F) ++at;
  return at;
}

}  // namespace

GlyphWriter::GlyphWriter() : GlyphWriter(nl_langinfo(CODESET)) {}

GlyphWriter::GlyphWriter(const char *charset)
    : converter_(writesUtf8(charset) ? kNoConverter : iconv_open(charset, "UTF-8")) {
  for (int byte = 0; byte < 256; ++byte) {
    std::string utf8;
    appendUtf8(utf8, cp437ToUnicode(static_cast<unsigned char>(byte)));
    glyphs_[byte] = encode(utf8);
    slotted_ = slotted_ && glyphs_[byte].size() <= kSlot;
    if (byte >= 0x20 && byte < 0x7F) {
      asciiAsIs_ = asciiAsIs_ && glyphs_[byte] == std::string(1, static_cast<char>(byte));
    }
    slotLength_[byte] = static_cast<unsigned char>(std::min(glyphs_[byte].size(), kSlot));
    std::memset(slots_[byte], 0, kSlot);
    std::memcpy(slots_[byte], glyphs_[byte].data(), slotLength_[byte]);
  }
}

#if defined(__SSE2__)
int GlyphWriter::appendMixedBlocks(char *&to, const unsigned char *bytes, int from,
                                   int count) const {
  const __m128i belowFirst = _mm_set1_epi8(0x1F);
  const __m128i pastLast = _mm_set1_epi8(0x7F);
  auto store = [](char *at, __m128i block) {
    _mm_storeu_si128(reinterpret_cast<__m128i *>(at), block);
  };
  // Sixteen cells a step: the block is stored as it is, and at each cell that is not its own
  // glyph the glyph's slot goes in and the block's rest is stored again behind it. The rest is
  // read from a copy of the block, so that no load passes the cells; the stores reach 16 bytes
  // past what the block's glyphs take.
  unsigned char window[32] = {};
  int i = from;
  for (; i + 16 <= count; i += 16) {
    std::memcpy(window, bytes + i, 16);
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(window));
    unsigned others = 0xFFFFu;
    if (asciiAsIs_) {
      const __m128i printable =
          _mm_and_si128(_mm_cmpgt_epi8(block, belowFirst), _mm_cmplt_epi8(block, pastLast));
      others &= ~static_cast<unsigned>(_mm_movemask_epi8(printable));
    }
    store(to, block);
    ptrdiff_t grown = 0;  // the bytes the glyphs so far took beyond one a cell
    for (; others != 0; others &= others - 1) {
      const int k = __builtin_ctz(others);
      const unsigned char byte = window[k];
      std::memcpy(to + k + grown, slots_[byte], kSlot);
      grown += static_cast<ptrdiff_t>(slotLength_[byte]) - 1;
      store(to + k + grown + 1, _mm_loadu_si128(reinterpret_cast<const __m128i *>(window + k + 1)));
    }
    to += 16 + grown;
  }
  return i;
}
#endif

void GlyphWriter::appendGlyphs(std::string &out, const unsigned char *bytes, int count) const {
  if (!slotted_) {
    for (int i = 0; i < count; ++i) out += glyphs_[bytes[i]];
    return;
  }
  // A row of printable ASCII is its own glyphs, the common case.
  int run = asciiAsIs_ ? printableRun(bytes, count) : 0;
  if (run == count) {
    out.append(reinterpret_cast<const char *>(bytes), static_cast<size_t>(count));
    return;
  }
  // Room for a whole slot per cell and what a block's stores may reach beyond, then cut back
  // to what the glyphs took.
  size_t start = out.size();
  out.resize(start + count * kSlot + kBlockSlack);
  char *to = out.data() + start;
  std::memcpy(to, bytes, static_cast<size_t>(run));
  to += run;
  int i = run;
#if defined(__SSE2__)
  i = appendMixedBlocks(to, bytes, i, count);
#endif
  // The rest eight cells at a time: printable ASCII goes as it is, anything else slot by slot.
  auto putSlot = [&](unsigned char byte) {
    std::memcpy(to, slots_[byte], kSlot);
    to += slotLength_[byte];
  };
  for (; i + 8 <= count; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    if (asciiAsIs_ && printableAscii(word)) {
      std::memcpy(to, &word, 8);
      to += 8;
      continue;
    }
    for (int k = i; k < i + 8; ++k) putSlot(bytes[k]);
  }
  for (; i < count; ++i) putSlot(bytes[i]);
  out.resize(to - out.data());
}

size_t GlyphWriter::roomToAppend(int count) const {
  size_t longest = 0;
  for (const std::string &glyph : glyphs_) longest = std::max(longest, glyph.size());
  const size_t cells = static_cast<size_t>(count);
  return slotted_ ? cells * kSlot + kBlockSlack : cells * longest;
}

GlyphWriter::~GlyphWriter() {
  if (converter_ != kNoConverter) iconv_close(converter_);
}

std::string GlyphWriter::encode(const std::string &utf8Row) const {
  if (converter_ == kNoConverter) return utf8Row;
  std::string out;
  for (size_t i = 0; i < utf8Row.size();) {
    size_t length = utf8::sequenceLength(static_cast<unsigned char>(utf8Row[i]));
    appendConverted(out, converter_, utf8Row.data() + i, length);
    i += length;
  }
  return out;
}

void outputFailed(FILE *errors, int error) {
  const std::string line = GlyphWriter().encode(
      std::string("typwahl: Fehler beim Schreiben der Ausgabe: ") + reasonof(error) + "\n");
  std::fputs(line.c_str(), errors);
  std::fflush(errors);
  std::_Exit(1);
}

}  // namespace console
