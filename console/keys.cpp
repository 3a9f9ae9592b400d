// SPDX-License-Identifier: MIT
// The one reading of escape sequences, shared by the full-screen and the line front end.
#include "console/keys.h"

#include "console/console.h"

namespace console {
namespace {

// p to y are 0 to 9 on the number pad in application mode.
int keypaddigit(int final) {
  return final >= 'p' && final <= 'y' ? '0' + (final - 'p') : kOtherKey;
}

}  // namespace

int readSequence(NextByte next, void *context) {
  int byte = next(context);
  if (byte == 'O' || byte == '?') {
    // SS3: parameters (a modifier) and one final byte.
    do {
      byte = next(context);
    } while ((byte >= '0' && byte <= '9') || byte == ';');
    return byte < 0 ? kOtherKey : keypaddigit(byte);
  }
  if (byte == '[') {
    // CSI: parameters and intermediates, then a final byte from '@' to '~'; the Linux console's
    // function keys have one more '[' first.
    bool first = true;
    while ((byte = next(context)) >= 0) {
      if (byte >= 0x40 && byte <= 0x7E && !(first && byte == '[')) break;
      first = false;
    }
  }
  return kOtherKey;
}

}  // namespace console
