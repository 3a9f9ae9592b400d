// SPDX-License-Identifier: MIT
// The system's usual errors in the program's own German, so that no English (or a German of
// other words) leaks into its messages.
#pragma once

namespace console {

// The reason for `error` (an errno value): the program's own words for the usual ones, the
// system's text in the locale's language for the rest. For play, the check and a failed write
// alike, so that the same failure reads the same everywhere.
const char *reasonOf(int error);

}  // namespace console
