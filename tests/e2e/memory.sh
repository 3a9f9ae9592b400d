#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Memory running out after the terminal has been taken (the question file's buffers are the
# first large allocation after curses has started): the terminal is given back, its settings
# and modes as before, "typwahl: zu wenig Speicher" stands above the prompt, status 1.

# shellcheck source=SCRIPTDIR/lib.sh
. "$(dirname "$0")/lib.sh"

failing=${2:?path of the preloaded library that makes allocations fail}

write_small_quiz "$work"
start_shell "$work"
modes='#{alternate_on} #{keypad_cursor_flag} #{keypad_flag} #{cursor_flag}'
shell_modes=$(pane_value "$modes")
run_in_pane env LD_PRELOAD="$failing" FAILMALLOC_ABOVE=70000 "$binary"
expect_exit 1
[ "$(ended_by)" = "exit 1" ] || fail "ended by '$(ended_by)'"
[ "$(pane_value "$modes")" = "$shell_modes" ] ||
  fail "the terminal modes are '$(pane_value "$modes")', before '$shell_modes'"
[ "$(above_prompt 1)" = "typwahl: zu wenig Speicher" ] ||
  fail "above the prompt: '$(above_prompt 1)'"
echo "PASS"
