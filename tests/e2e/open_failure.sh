#!/usr/bin/env bash
# Without typwahl.dat in the working folder the program says so on row 1 and ends with status 1;
# the message stays on the visible screen, the prompt right below it.

. "$(dirname "$0")/lib.sh"

start_shell "$work"
run_in_pane "$binary"
expect_exit 1

# Only the message is written back, not the blank rows under it, so that it stays on the
# visible screen with the prompt right below it.
visible=$(tm capture-pane -p -t "$pane" | sed '/^$/d')
expected="\$ $work/run $binary
Fehler beim einlesen von typwahl.dat !:!
\$"
[ "$visible" = "$expected" ] ||
  fail "screen left in the terminal differs (< expected, > actual)
$(diff <(echo "$expected") <(echo "$visible") || true)"
echo "PASS"
