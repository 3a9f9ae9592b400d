// SPDX-License-Identifier: MIT
// The plain front end: frames written as text in the locale's character set, keys read as the
// bytes of a stream.
#include "console/plain.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "console/keys.h"
#include "console/signals.h"

namespace console {
namespace {

// The most frame bytes held back before they are written.
constexpr size_t kHeldFrames = 1 << 14;

}  // namespace

void appendFrame(std::string &out, const Screen &screen, const GlyphWriter &writer) {
  for (int row = 1; row <= Screen::kRows; ++row) {
    writer.appendGlyphs(out, screen.cells(row), screen.rowLength(row));
    out += '\n';
  }
  out += "\f\n";
}

PlainFrontend::PlainFrontend(FILE *keys, FILE *out, FILE *errors)
    : keys_(keys), out_(out), errors_(errors) {
  // Room for the frames held back and the largest frame after them at once, so that no later
  // frame asks for memory: the most a row's glyphs may take while they are appended, a line
  // end a row, the form feed's line.
  frame_.reserve(kHeldFrames + Screen::kRows * (writer_.roomToAppend(Screen::kColumns) + 1) + 2);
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
    writeExplanations(errors_);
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
  return keyOf(keys_);
}

void PlainFrontend::finish(const Screen &screen) {
  writeFrameIfChanged(screen);
  writeHeldFrames();
  writeExplanations(errors_);
}

void PlainFrontend::report(const char *message) {
  // After the frames before it, where standard error and output are one.
  writeHeldFrames();
  std::fprintf(errors_, "%s\n", writer_.glyphs(message).c_str());
  std::fflush(errors_);
}

}  // namespace console
