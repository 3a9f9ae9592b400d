// SPDX-License-Identifier: MIT
// Writes the largest question file the limits allow, line by line, in ASCII or with umlauts in
// UTF-8.
#include "bench/largest.h"

#include <cstdio>
#include <vector>

#include "src/records.h"
#include "text/cp437.h"

namespace largest {
namespace {

// Builds the file as CP437 text, one byte a character, so that every length below is the
// length that the limits count; the UTF-8 file is this text converted.
class Writer {
 public:
  explicit Writer(bool umlauts) : umlauts_(umlauts) {}

  // `length` characters of words of 3 to 8 letters.
  std::string words(size_t length) {
    std::string text;
    while (text.size() < length) {
      if (!text.empty()) text += ' ';
      size_t word = 3 + next_ % 6;
      for (size_t i = 0; i < word && text.size() < length; ++i) text += letter();
    }
    return text.substr(0, length);
  }

  std::string letters(size_t length) {
    std::string text;
    while (text.size() < length) text += letter();
    return text;
  }

 private:
  char letter() {
    // CP437: ä ö ü ß Ä Ö Ü.
    static const char kUmlauts[] = "\x84\x94\x81\xe1\x8e\x99\x9a";
    ++next_;
    if (umlauts_ && next_ % 3 == 0) return kUmlauts[next_ % 7];
    return static_cast<char>('a' + next_ * 7 % 26);
  }

  bool umlauts_;
  size_t next_ = 0;
};

// Splits `total` characters over `count` parts as evenly as possible.
std::vector<size_t> spread(size_t total, size_t count) {
  std::vector<size_t> parts(count, total / count);
  for (size_t i = 0; i < total % count; ++i) ++parts[i];
  return parts;
}

constexpr size_t kNamesLength = kMaxLineLength - (kMaxNamesPerAnswer - 1);

}  // namespace

std::string file(Encoding encoding) {
  Writer writer(encoding == Encoding::kUtf8);
  // Class names "TypNN..." begin differently in their first five characters, so none is the
  // beginning of another and each name below credits the class it starts with.
  std::vector<std::string> classes;
  std::vector<size_t> lengths = spread(kMaxLineLength - (kMaxClasses - 1), kMaxClasses);
  for (int c = 0; c < kMaxClasses; ++c) {
    char start[8];
    std::snprintf(start, sizeof start, "Typ%02d", c);
    classes.push_back(start + writer.letters(lengths[c] - 5));
  }

  std::string text;
  for (int c = 0; c < kMaxClasses; ++c) text += (c ? ";" : "") + classes[c];
  for (int q = 0; q < kMaxQuestions; ++q) {
    char start[16];
    std::snprintf(start, sizeof start, "?Frage %03d ", q + 1);
    text += (q ? "\n\n" : "\n") + (start + writer.words(kMaxLineLength - 11));
    for (int a = 0; a < kMaxAnswers; ++a) {
      text += "\n!" + writer.words(kMaxAnswerLength);
      std::vector<size_t> names = spread(kNamesLength, kMaxNamesPerAnswer);
      text += '\n';
      for (int n = 0; n < kMaxNamesPerAnswer; ++n) {
        const std::string &credited = classes[(q * 7 * 29 + a * 29 + n) % kMaxClasses];
        if (n) text += ';';
        text += credited + writer.letters(names[n] - credited.size());
      }
    }
  }
  text += '\n';
  if (encoding == Encoding::kAscii) return text;
  // Only the umlauts change: below 0x80 CP437 is ASCII, and line feeds must stay line feeds.
  std::string utf8;
  for (unsigned char byte : text) {
    if (byte < 0x80) {
      utf8 += static_cast<char>(byte);
    } else {
      console::appendUtf8(utf8, console::cp437ToUnicode(byte));
    }
  }
  return utf8;
}

}  // namespace largest
