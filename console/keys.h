// SPDX-License-Identifier: MIT
// The keys that arrive as escape sequences, told apart by their bytes, for every front end that
// reads keys from a terminal: a number-pad digit is the digit printed on it, and any other
// sequence is read to its end, so that none of its bytes counts as a key of its own.
#pragma once

namespace console {

// How far apart the bytes of one key may come and still be one key: a slow or jittery link
// spreads them. A lone Escape means nothing in the quiz, so waiting for the rest costs nothing.
constexpr int kSequenceMilliseconds = 500;

// How long a wait for a key may last before a caught signal is looked at.
constexpr int kPollMilliseconds = 150;

// The byte that starts a sequence.
constexpr int kEscape = 0x1B;

// The next byte (or character) of a sequence, or -1 when none follows within
// kSequenceMilliseconds.
using NextByte = int (*)(void *context);

// The key that the bytes after an Escape make: '0' to '9' for a number-pad key in application
// mode (ESC O p … ESC O y, or ESC ? p … y in a VT52's mode, whatever name a terminal description
// gives them), and kOtherKey for every other sequence or a lone Escape.
int readSequence(NextByte next, void *context);

}  // namespace console
