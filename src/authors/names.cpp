// SPDX-License-Identifier: MIT
// Names compared as the quiz compares them, and as an author may have meant them.
#include "src/authors/names.h"

#include <algorithm>
#include <vector>

#include "src/quiz/strings.h"

namespace authors {
namespace {

// The capitals of CP437 beyond ASCII and their small letters.
const unsigned char kCapitals[][2] = {
    {0x8E, 0x84},  // Ä ä
    {0x99, 0x94},  // Ö ö
    {0x9A, 0x81},  // Ü ü
    {0x90, 0x82},  // É é
    {0x80, 0x87},  // Ç ç
    {0x8F, 0x86},  // Å å
    {0x92, 0x91},  // Æ æ
    {0xA5, 0xA4},  // Ñ ñ
};

unsigned char foldletter(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
  for (const auto &pair : kCapitals) {
    if (c == pair[0]) return pair[1];
  }
  return c;
}

// `text` with a no-break space (0xFF in CP437) as a blank and the stand-in of a character that
// CP437 lacks (0xA8, as a zero-width space or a soft hyphen becomes) left out.
std::string visible(const std::string &text) {
  std::string out;
  for (char c : text) {
    if (c == '\xA8') continue;
    out += c == '\xFF' ? ' ' : c;
  }
  return out;
}

}  // namespace

size_t editdistance(const std::string &a, const std::string &b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min(
          {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1] ? 1 : 0)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

bool isprefix(const std::string &prefix, const std::string &text) {
  return strcompare(prefix.c_str(), text.c_str()) == TRUE;
}

std::string folded(const std::string &text, bool dropBlanks, bool foldCase) {
  std::string out;
  for (unsigned char c : text) {
    if (dropBlanks && c == ' ') continue;
    out += static_cast<char>(foldCase ? foldletter(c) : c);
  }
  return out;
}

std::string nearness(const std::string &name, const std::string &kept) {
  // A name matches when the class begins it, so the class is compared with its start.
  auto alike = [&](bool dropBlanks, bool foldCase) {
    return isprefix(folded(kept, dropBlanks, foldCase), folded(name, dropBlanks, foldCase));
  };
  if (isprefix(visible(kept), visible(name))) {
    return visible(kept) != kept ? "in Zeile 1 steht im Klassennamen ein Zeichen, das wie ein "
                                   "Leerzeichen oder gar nicht zu sehen ist"
                                 : "im Namen steht ein Zeichen, das wie ein Leerzeichen oder "
                                   "gar nicht zu sehen ist";
  }
  if (alike(false, true)) return "abweichende Gro\xC3\x9F-/Kleinschreibung";
  if (alike(true, false)) return "abweichende Leerzeichen";
  if (alike(true, true)) return "abweichende Leerzeichen und Gro\xC3\x9F-/Kleinschreibung";
  const std::string a = folded(name, true, true);
  const std::string b = folded(kept, true, true);
  // A name cut short: the start of the class alone credits nothing.
  if (a.size() >= 3 && isprefix(a, b)) return "der Anfang dieses Klassennamens";
  // One letter against another is no typo; two letters may have one, five or more two.
  const size_t shorter = std::min(a.size(), b.size());
  const size_t allowed = shorter >= 5 ? 2 : shorter >= 2 ? 1 : 0;
  return editdistance(a, b) <= allowed ? "\xC3\xA4hnlich geschrieben" : "";
}

}  // namespace authors
