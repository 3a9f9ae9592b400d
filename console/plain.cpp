// SPDX-License-Identifier: MIT
// The plain front end: frames written as text in the locale's character set, keys read as the
// bytes of a stream.
#include "console/plain.h"

#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "console/cp437.h"
#include "console/reasons.h"
#include "console/utf8.h"

namespace console {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// The most frame bytes held back before they are written.
constexpr size_t kHeldFrames = 1 << 14;

bool writesUtf8(const char *charset) {
  // The C locale's ASCII is a subset of UTF-8; writing UTF-8 there keeps umlauts readable.
  return std::strcmp(charset, "UTF-8") == 0 || std::strcmp(charset, "ANSI_X3.4-1968") == 0;
}

// Converts one character; '?' where the character set has no form for it.
void appendConverted(std::string &out, iconv_t converter, const char *utf8, size_t length) {
  char buffer[16];
  char *in = const_cast<char *>(utf8);
  char *result = buffer;
  size_t inLeft = length;
  size_t outLeft = sizeof buffer;
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter, &in, &inLeft, &result, &outLeft) == static_cast<size_t>(-1)) {
    out += '?';
    return;
  }
  out.append(buffer, result - buffer);
}

constexpr uint64_t kOnes = 0x0101010101010101u;

// Whether each of the 8 bytes of `word` lies in 0x20 .. 0x7E.
bool printableAscii(uint64_t word) {
  auto anyZero = [](uint64_t x) { return ((x - kOnes) & ~x & (kOnes << 7)) != 0; };
  bool high = (word & (kOnes << 7)) != 0;
  // Below 0x20: with no high bit set, subtracting 0x20 from each byte borrows exactly there.
  bool low = ((word - 0x20 * kOnes) & ~word & (kOnes << 7)) != 0;
  return !high && !low && !anyZero(word ^ (0x7F * kOnes));
}

// Writes all `length` bytes, again after a write cut short; false on a failure.
bool writeAll(int fd, const char *bytes, size_t length) {
  while (length > 0) {
    ssize_t done = write(fd, bytes, length);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    bytes += done;
    length -= static_cast<size_t>(done);
  }
  return true;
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

void GlyphWriter::appendGlyphs(std::string &out, const unsigned char *bytes, int count) const {
  if (!slotted_) {
    for (int i = 0; i < count; ++i) out += glyphs_[bytes[i]];
    return;
  }
  // Room for a whole slot per cell, then cut back to what the glyphs took.
  size_t start = out.size();
  out.resize(start + count * kSlot);
  char *to = out.data() + start;
  // Eight cells at a time: printable ASCII goes as it is, anything else slot by slot.
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    if (asciiAsIs_ && printableAscii(word)) {
      std::memcpy(to, &word, 8);
      to += 8;
      continue;
    }
    for (int k = i; k < i + 8; ++k) {
      std::memcpy(to, slots_[bytes[k]], kSlot);
      to += slotLength_[bytes[k]];
    }
  }
  for (; i < count; ++i) {
    std::memcpy(to, slots_[bytes[i]], kSlot);
    to += slotLength_[bytes[i]];
  }
  out.resize(to - out.data());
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

namespace {

void appendRow(std::string &out, const Screen &screen, int row, int end,
               const GlyphWriter &writer) {
  if (row != 0) writer.appendGlyphs(out, screen.cells(row), end);
  out += '\n';
}

}  // namespace

void appendFrame(std::string &out, const Screen &screen, const GlyphWriter &writer) {
  for (int row = 1; row <= Screen::kRows; ++row) {
    appendRow(out, screen, row, screen.rowLength(row), writer);
  }
  out += "\f\n";
}

void outputFailed(FILE *errors, int error) {
  const std::string line = GlyphWriter().encode(
      std::string("typwahl: Fehler beim Schreiben der Ausgabe: ") + reasonof(error) + "\n");
  std::fputs(line.c_str(), errors);
  std::fflush(errors);
  std::_Exit(1);
}

PlainFrontend::PlainFrontend(FILE *keys, FILE *out, FILE *errors)
    : keys_(keys), out_(out), errors_(errors) {
  // Room for the frames held back and the largest frame after them at once, so that no later
  // frame asks for memory: every cell in the longest glyph, a line end a row, the form feed's
  // line.
  size_t longest = 0;
  for (int byte = 0; byte < 256; ++byte) {
    longest = std::max(longest, writer_.glyph(static_cast<unsigned char>(byte)).size());
  }
  frame_.reserve(kHeldFrames + Screen::kRows * (Screen::kColumns * longest + 1) + 2);
}

void PlainFrontend::writeFrameIfChanged(const Screen &screen) {
  if (anyFrame_ && screen.sameCells(lastFrame_)) return;
  appendFrame(frame_, screen, writer_);
  lastFrame_ = screen;
  anyFrame_ = true;
}

void PlainFrontend::writeHeldFrames() {
  errno = 0;
  bool written;
  int fd = fileno(out_);
  if (fd >= 0 && std::fflush(out_) == 0) {
    // Past the stream's buffer, which would cut frames at its size: one write for them all.
    written = writeAll(fd, frame_.data(), frame_.size());
  } else {
    written = std::fwrite(frame_.data(), 1, frame_.size(), out_) == frame_.size() &&
              std::fflush(out_) == 0;
  }
  if (!written) {
    const int error = errno != 0 ? errno : EIO;
    // What was to follow the last frame on standard error (why the file could not be read)
    // comes first: it says more than the failed write.
    std::fputs(explanations_.c_str(), errors_);
    outputFailed(errors_, error);
  }
  frame_.clear();
}

bool PlainFrontend::keyWaiting() const {
#ifdef __GLIBC__
  if (keys_->_IO_read_ptr < keys_->_IO_read_end) return true;  // read into the stream already
#endif
  // Bytes to read, or the end of the input: either way the read returns at once.
  pollfd input = {fileno(keys_), POLLIN, 0};
  return input.fd >= 0 && poll(&input, 1, 0) == 1 && input.revents != 0;
}

int PlainFrontend::waitForKey(const Screen &screen) {
  writeFrameIfChanged(screen);
  // A script's keys are read on while its frames gather, up to a bound; a person, or a script
  // that answers what it sees, waits for the frame and gets it first.
  if (!keyWaiting() || frame_.size() >= kHeldFrames) writeHeldFrames();
  int key = std::getc(keys_);
  // A closed keyboard ends the quiz as the key 0 does, never leaving it waiting.
  return key == EOF ? '0' : key;
}

void PlainFrontend::finish(const Screen &screen) {
  writeFrameIfChanged(screen);
  writeHeldFrames();
  std::fputs(explanations_.c_str(), errors_);
  std::fflush(errors_);
  explanations_.clear();
}

void PlainFrontend::report(const char *message) {
  // After the frames before it, where standard error and output are one.
  writeHeldFrames();
  std::string text = writer_.encode(cp437ToUtf8(message));
  std::fprintf(errors_, "%s\n", text.c_str());
  std::fflush(errors_);
}

void PlainFrontend::explain(const char *text) {
  explanations_ += text;
  explanations_ += '\n';
}

}  // namespace console
