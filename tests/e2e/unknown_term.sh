#!/usr/bin/env bash
# A terminal type without a description cannot run full-screen; the program falls back to
# writing text frames and still plays, instead of ending with a curses error.

. "$(dirname "$0")/lib.sh"

write_small_quiz "$work"
start_shell "$work"
run_in_pane env TERM=typwahl-no-such-terminal "$binary"

shows_prompt_row() {
  pane_rows | grep -qx ' Antwort (0=Ende):'
}
wait_until "a question in plain mode" shows_prompt_row
[ "$(pane_value '#{alternate_on}')" = 0 ] || fail "full-screen mode on an unknown terminal"

# Plain mode reads the terminal a line at a time.
tm send-keys -t "$pane" 0 Enter
expect_exit 0
! tm capture-pane -p -t "$pane" -S - | grep -qi 'error' || fail "an error message in the pane"
echo "PASS"
