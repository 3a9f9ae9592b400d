// SPDX-License-Identifier: MIT
// Text from outside the program (file names, the bytes of a question file) made safe to print:
// no control character of it reaches a terminal, where it could move the cursor, retitle the
// window, clear the screen or turn the text around.
#pragma once

#include <string>
#include <string_view>

namespace console {

// `bytes` as UTF-8 that can be printed: each UTF-8 character as it is, except a control, which
// is shown as \xNN (C0 and DEL) or \uNNNN (C1 and the bidirectional controls); a byte that is no
// part of a UTF-8 character is shown as \xNN, and a backslash as \\, so that a typed escape
// and the control it names print differently. A line end is escaped too, so that one name can
// never start a new line of output.
std::string safeText(std::string_view bytes);

// A name from the command line or the system, in the locale's character set, in the safe form:
// converted to UTF-8 first where the locale's set is another (the C locale's ASCII is taken as
// UTF-8, as the program writes it), so that it is shown as the user typed it.
std::string safeName(std::string_view bytes);

// `utf8` of at most `width` characters: a longer one keeps its start and its end and shows
// "..." for the middle, for a name that must leave room for the rest of its line. An escape of
// the safe form is never cut.
std::string shortenMiddle(std::string_view utf8, size_t width);

}  // namespace console
