// SPDX-License-Identifier: MIT
// The console's code page: every screen cell and every text of the quiz is a CP437 byte.
#pragma once

#include <string>

namespace console {

// The glyph a person sees for a CP437 byte; control bytes have glyphs too, so no byte of a
// question file can ever act on a terminal.
char32_t cp437ToUnicode(unsigned char byte);

// The CP437 byte of a Unicode character, or -1 where the code page has none.
int unicodeToCp437(char32_t character);

void appendUtf8(std::string &out, char32_t character);

// A CP437 text as UTF-8, for tests and messages.
std::string cp437ToUtf8(const std::string &text);

// A UTF-8 text as CP437 bytes, '?' for what the code page lacks; for tests and fixtures.
std::string utf8ToCp437(const std::string &text);

}  // namespace console

// The CP437 byte that a character of a UTF-8 question file becomes: its own, or for one the
// code page lacks a look-alike in ASCII ('-' for a dash, '"' for a typographic quote) or else
// '¿'; never one of the marks of the file format.
unsigned char cp437ofcharacter(char32_t character);
