#!/usr/bin/env bash
# Without typwahl.dat in the working folder the program says so on row 1 and ends with status 1;
# the message stays in the terminal above the prompt.

. "$(dirname "$0")/lib.sh"

start_shell "$work"
run_in_pane "$binary"
expect_exit 1

expected=$(screen_of <<<'1|Fehler beim einlesen von typwahl.dat !:!')
lines=$(tm capture-pane -p -t "$pane" -S -)
[ "$(tail -n 1 <<<"$lines")" = '$' ] || fail "the shell prompt is not below the message"
left=$(tail -n 26 <<<"$lines" | head -n 25)
[ "$left" = "$expected" ] ||
  fail "screen left in the terminal differs (< expected, > actual)
$(diff <(echo "$expected") <(echo "$left") || true)"
echo "PASS"
