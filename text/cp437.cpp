// SPDX-License-Identifier: MIT
// The code page's glyphs both ways: the table of CP437 glyphs, its reverse made by the
// compiler, and UTF-8 for tests and messages.
#include "text/cp437.h"

#include <cstdint>

#include "text/utf8.h"

namespace console {
namespace {

// Byte 0 never reaches a cell through printing; it shows as a blank.
constexpr char32_t kGlyphs[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The reverse of the table in two loads: the glyphs lie in a few blocks of 256.
struct Cp437Reverse {
  static constexpr int kBlocks = 10;  // block 0 holds no glyph, for every other upper byte
  uint8_t blockOf[256];
  uint16_t bytePlusOne[kBlocks][256];  // the byte plus one, 0 where the code page has none
};

// Enters `byte` as the one for its glyph, in the glyph's block, which it opens where needed.
// More blocks than the table has make the compiler refuse the table.
constexpr void enter(Cp437Reverse &reverse, int &blocks, int byte) {
  char32_t glyph = kGlyphs[byte];
  int upper = static_cast<int>(glyph >> 8);
  if (reverse.blockOf[upper] == 0) {
    if (blocks == Cp437Reverse::kBlocks) throw "more blocks of glyphs than the table holds";
    reverse.blockOf[upper] = static_cast<uint8_t>(blocks++);
  }
  reverse.bytePlusOne[reverse.blockOf[upper]][glyph & 0xFF] = static_cast<uint16_t>(byte + 1);
}

// Made by the compiler, so that a look-up needs no check that it has been made.
constexpr Cp437Reverse makeReverse() {
  Cp437Reverse reverse{};
  int blocks = 1;
  for (int byte = 0xFF; byte >= 0x80; --byte) enter(reverse, blocks, byte);
  // The glyphs of control bytes stand for those bytes (so that a UTF-8 file can hold the
  // section sign), except where the byte would act: a tab on the screen, a line feed, a
  // carriage return or Ctrl-Z in the question file.
  for (int byte = 0x01; byte < 0x20; ++byte) {
    bool acts = byte == '\t' || byte == '\n' || byte == '\r' || byte == 0x1A;
    if (!acts) enter(reverse, blocks, byte);
  }
  enter(reverse, blocks, 0x7F);
  return reverse;
}

constexpr Cp437Reverse kReverse = makeReverse();

}  // namespace

char32_t cp437ToUnicode(unsigned char byte) {
  return kGlyphs[byte];
}

int unicodeToCp437(char32_t character) {
  // ASCII, control characters included, is the same byte in both encodings.
  if (character < 0x80) return static_cast<int>(character);
  if (character >= 0x10000) return -1;
  return kReverse.bytePlusOne[kReverse.blockOf[character >> 8]][character & 0xFF] - 1;
}

void appendUtf8(std::string &out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
    return;
  }
  // The lead byte says how many bytes of six bits each follow it.
  constexpr unsigned char kLead[] = {0, 0xC0, 0xE0, 0xF0};
  const int following = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
  out += static_cast<char>(kLead[following] | (c >> (6 * following)));
  for (int shift = 6 * (following - 1); shift >= 0; shift -= 6) {
    out += static_cast<char>(0x80 | ((c >> shift) & 0x3F));
  }
}

std::string cp437ToUtf8(const std::string &text) {
  std::string out;
  for (unsigned char byte : text) appendUtf8(out, cp437ToUnicode(byte));
  return out;
}

std::string utf8ToCp437(const std::string &text) {
  std::string out;
  utf8::Decoder decoder;
  for (unsigned char byte : text) {
    char32_t c = decoder.add(byte);
    if (c == utf8::kMore) continue;
    int cp437 = c == utf8::kInvalid ? -1 : unicodeToCp437(c);
    out += static_cast<char>(cp437 < 0 ? '?' : cp437);
  }
  if (decoder.inside()) out += '?';  // cut short at the end
  return out;
}

}  // namespace console

unsigned char cp437ofcharacter(char32_t character) {
  constexpr unsigned char kInverseQuestionMark = 0xA8;  // '¿'
  int byte = console::unicodeToCp437(character);
  if (byte >= 0) return static_cast<unsigned char>(byte);
  if ((character >= 0x2010 && character <= 0x2015) || character == 0x2212) return '-';
  if (character >= 0x2018 && character <= 0x201B) return '\'';
  if (character >= 0x201C && character <= 0x201F) return '"';
  if (character == 0x2039) return '<';
  if (character == 0x203A) return '>';
  if (character == 0x2026) return '.';
  return kInverseQuestionMark;
}
