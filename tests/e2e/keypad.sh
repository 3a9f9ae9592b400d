#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The number pad answers as the digit keys do. The program switches the terminal's keypad mode
# on, so in tmux its digits arrive as ESC O p to ESC O y, or as the keypad's corner and centre
# keys where the terminal description names them; KP0 ends the quiz.

# shellcheck source=SCRIPTDIR/lib.sh
. "$(dirname "$0")/lib.sh"

# Eight questions alike: answer k credits class Kk, whichever question is asked.
{
  echo 'K1;K2;K3;K4;K5;K6;K7'
  for q in 1 2 3 4 5 6 7 8; do
    echo "?Frage $q"
    for k in 1 2 3 4 5 6 7; do printf '!Antwort %s\nK%s\n' "$k" "$k"; done
    echo
  done
} >"$work/typwahl.dat"

start_shell "$work"
run_in_pane "$binary"
wait_for_question
[ "$(pane_value '#{keypad_flag}')" = 1 ] || fail "the keypad is not in application mode"

answered() {
  pane_rows | grep -q "Anzahl Fragen  =   $1 /   8"
}
for digit in 1 2 3 4 5 6 7; do
  tm send-keys -t "$pane" "KP$digit"
  wait_until "answer $digit by KP$digit" answered "$digit"
  wait_for_question
done
# Each answer went to its own class: all seven hold one point in seven, none two.
[ "$(pane_rows | grep -o '=  14 %' | wc -l)" = 7 ] || fail "the keypad's digits credited other answers
$(pane_rows)"

tm send-keys -t "$pane" KP0
expect_exit 0
echo "PASS"
