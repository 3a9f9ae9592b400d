// SPDX-License-Identifier: MIT
// The one reading of keys, shared by the front ends.
#include "console/keys.h"

#include "console/console.h"

namespace console {
namespace {

constexpr int kBell = 0x07;
constexpr int kStringTerminator = 0x9C;  // ST, in 7 bits ESC '\'

bool between(int character, int low, int high) {
  return character >= low && character <= high;
}

// p to y are 0 to 9 on the number pad in application mode.
int keypadDigit(int final) {
  return between(final, 'p', 'y') ? '0' + (final - 'p') : kOtherKey;
}

// SS3 (or a VT52's ESC ?): parameters (a modifier) and one final character.
int readShift(NextCharacter next, void *context) {
  int character;
  do {
    character = next(context);
  } while (between(character, '0', '9') || character == ';');
  return character < 0 ? kOtherKey : keypadDigit(character);
}

// CSI: parameters 0x30 to 0x3F and intermediates 0x20 to 0x2F, then a final from 0x40 to 0x7E;
// the Linux console's function keys have one more '[' first. A character outside the grammar
// breaks the sequence off and goes with it. An X10 mouse report is CSI M and three characters
// of any value: the button, the column and the row.
void readControlSequence(NextCharacter next, void *context) {
  for (bool first = true;; first = false) {
    const int character = next(context);
    if (character < 0) return;
    if (first && character == '[') continue;
    if (between(character, 0x20, 0x3F)) continue;
    if (first && character == 'M') {
      for (int i = 0; i < 3 && next(context) >= 0; ++i) {
      }
    }
    return;
  }
}

// OSC, DCS, SOS, PM and APC: a string up to BEL or ST (ESC '\' or 0x9C). Inside it an Escape
// ends the string whatever follows it.
void readString(NextCharacter next, void *context) {
  for (;;) {
    const int character = next(context);
    if (character < 0 || character == kBell || character == kStringTerminator) return;
    if (character == kEscape) {
      next(context);
      return;
    }
  }
}

// The sequence after an Escape whose next character is `character`.
int readAfterEscape(int character, NextCharacter next, void *context) {
  if (character < 0) return kOtherKey;  // a lone Escape
  switch (character) {
    case kEscape:  // Alt with a sequence of its own
      readAfterEscape(next(context), next, context);
      return kOtherKey;
    case 'O':
    case '?':
      return readShift(next, context);
    case '[':
      readControlSequence(next, context);
      return kOtherKey;
    case 'P':
    case ']':
    case 'X':
    case '^':
    case '_':
      readString(next, context);
      return kOtherKey;
    default:
      break;
  }
  if (between(character, 0x80, 0x9F)) {
    readSequence(character, next, context);
  } else if (between(character, 0x20, 0x2F)) {
    // Intermediates, then a final from 0x30 to 0x7E.
    do {
      character = next(context);
    } while (between(character, 0x20, 0x2F));
  }
  // Anything else is a final of its own (Alt and a key).
  return kOtherKey;
}

}  // namespace

int keyOf(FILE *keys) {
  const int key = std::getc(keys);
  return key == EOF ? '0' : key;
}

bool startsSequence(int character) {
  return character == kEscape || between(character, 0x80, 0x9F);
}

int readSequence(int first, NextCharacter next, void *context) {
  if (first == kEscape) return readAfterEscape(next(context), next, context);
  // A C1 control is Escape and the character 0x40 below it.
  return readAfterEscape(first - 0x40, next, context);
}

}  // namespace console
