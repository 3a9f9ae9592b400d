// SPDX-License-Identifier: MIT
// Test helpers for the question file: a file opened as the quiz opens it, the line reader over
// a descriptor with a buffer of its own, and the literal model of the text mode that the
// reader is held against: the whole file's bytes taken in one go.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/text.h"
#include "src/questionfile/linereader.h"
#include "src/questionfile/linerules.h"
#include "src/questionfile/questionfile.h"
#include "tests/harness.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace textlines {

// A question file opened in text mode, as the quiz opens it, in a scratch folder of its own.
class QuestionFile {
 public:
  explicit QuestionFile(const std::string &bytes) {
    folder_.write("typwahl.dat", bytes);
    dat_ = openquestionfile("typwahl.dat");
  }
  ~QuestionFile() { closequestionfile(dat_); }
  Tquestionfile *get() const { return dat_; }
  std::string path() const { return folder_.path() + "/typwahl.dat"; }

 private:
  harness::ScratchFolder folder_;
  Tquestionfile *dat_ = nullptr;
};

// The line reader over a file of its own, from `at`, decoding UTF-8 where `utf8`, in reads of
// `room` bytes.
class Reader {
 public:
  Reader(const std::string &path, bool utf8, off_t at = 0, size_t room = kTextChunk)
      : buffer_(room) {
    reader_.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    reader_.decode = utf8;
    reader_.size = lseek(reader_.fd, 0, SEEK_END);
    reader_.raw = buffer_.data();
    reader_.room = room;
    startreading(reader_, at);
  }
  ~Reader() { close(reader_.fd); }
  Reader(const Reader &) = delete;
  Reader &operator=(const Reader &) = delete;

  long long line(char *text) { return readline(reader_, text, kMaxLineLength); }
  Tlinereader &get() { return reader_; }

 private:
  std::vector<unsigned char> buffer_;
  Tlinereader reader_;
};

// One line as the reader gives it: its length and the bytes kept.
struct Line {
  long long length;
  std::string text;
  bool operator==(const Line &o) const { return length == o.length && text == o.text; }
};

inline std::ostream &operator<<(std::ostream &out, const Line &line) {
  return out << line.length << " '" << line.text << "'";
}

// Every line the reader gives, and its -1 at the end.
inline std::vector<Line> readAll(Reader &reader) {
  std::vector<Line> lines;
  char text[kLineBuffer];
  for (;;) {
    const long long length = reader.line(text);
    lines.push_back({length, std::string(text, std::clamp<long long>(length, 0, kMaxLineLength))});
    if (length < 0) return lines;
  }
}

// Whether the bytes are UTF-8 by its definition: the fuzzers' model, written apart from the
// program's decoder.
using fuzzinput::isUtf8ByDefinition;

// The text of `bytes` read from their start (`start`) or from a line within: up to a Ctrl-Z, a
// byte-order mark dropped at the file's start, in UTF-8 each character's CP437 byte and one '¿'
// for each sequence the decoder refuses, carriage returns dropped.
inline std::string textOf(const std::string &bytes, bool utf8, bool start = true) {
  std::string text = bytes.substr(0, bytes.find('\x1a'));
  if (!utf8) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
  }
  if (start && text.compare(0, 3, "\xef\xbb\xbf") == 0) text.erase(0, 3);
  utf8::Decoder decoder;
  std::string out;
  for (char byte : text) {
    const char32_t c = decoder.add(static_cast<unsigned char>(byte));
    if (c == utf8::kMore || c == '\r') continue;
    out += static_cast<char>(c == utf8::kInvalid ? 0xA8 : cp437ofcharacter(c));
  }
  return out;
}

// The lines of a text as the rules make them: a last line without a line end read as if it had
// one, an empty text one empty line, the kept bytes cut at the limit, -1 at the end.
inline std::vector<Line> linesOf(std::string text) {
  if (text.empty() || text.back() != '\n') text += '\n';
  std::vector<Line> lines;
  for (size_t from = 0; from < text.size();) {
    const size_t end = text.find('\n', from);
    const std::string line = text.substr(from, end - from);
    lines.push_back({static_cast<long long>(line.size()), line.substr(0, kMaxLineLength)});
    from = end + 1;
  }
  lines.push_back({-1, ""});
  return lines;
}

// The start-up check fed line by line from `lines` (as linesOf gives them), the model of the
// start-up pass's verdict.
inline void checkLines(const std::vector<Line> &lines, Tfilecheck &check) {
  long number = 0;
  for (const Line &line : lines) {
    if (line.length < 0 || check.failed) break;
    std::string text = line.text + std::string(3, '\0');
    checktextline(check, text.c_str(), line.length, ++number);
  }
  checkend(check);
}

}  // namespace textlines
