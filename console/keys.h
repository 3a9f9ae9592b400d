// SPDX-License-Identifier: MIT
// The keys as the front ends read them: a byte of a stream, or a sequence from a terminal read
// to its end, so that none of its characters counts as a key of its own.
#pragma once

#include <cstdio>

namespace console {

// The next key from a stream that is no terminal in raw mode: its next byte. A closed keyboard
// ends the quiz as the key 0 does, never leaving it waiting.
int keyOf(FILE *keys);

// How far apart the bytes of one key may come and still be one key: a slow or jittery link
// spreads them. A lone Escape means nothing in the quiz, so waiting for the rest costs nothing.
constexpr int kSequenceMilliseconds = 500;

// How long a wait for a key may last before a caught signal is looked at.
constexpr int kPollMilliseconds = 150;

// The character that starts a sequence in 7 bits.
constexpr int kEscape = 0x1B;

// The next character of a sequence (a byte, or a Unicode character where the front end decodes
// them), or -1 when none follows within kSequenceMilliseconds.
using NextCharacter = int (*)(void *context);

// Whether `character` starts a sequence: Escape, or one of the C1 controls 0x80 to 0x9F, each
// of which stands for Escape and a character (CSI 0x9B for ESC [, SS3 0x8F for ESC O).
bool startsSequence(int character);

// Reads the rest of the sequence that `first` starts (startsSequence) to its end, by the
// grammar of control functions: CSI with its parameter, intermediate and final characters (and
// the three characters of an X10 mouse report), SS3, an escape sequence's intermediates and
// final, the strings of OSC, DCS, SOS, PM and APC to BEL or ST, and an Escape before any of
// these (Alt). Returns '0' to '9' for a number-pad key in application mode (ESC O p … ESC O y,
// or ESC ? p … y in a VT52's mode, whatever name a terminal description gives them), and
// kOtherKey for every other sequence, a lone Escape and one cut off by a gap.
int readSequence(int first, NextCharacter next, void *context);

}  // namespace console
