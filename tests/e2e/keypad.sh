#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The number pad answers as the digit keys do, under every terminal type: the program puts the
# keypad in application mode, where its digits arrive as ESC O p to ESC O y, and reads them by
# those bytes, whatever a terminal description calls them (vt100's names ESC O q a corner key).
# KP0 ends the quiz. The bytes of one key may come up to half a second apart, as over a slow
# link: they are still one key, so a slow Insert (ESC [ 2 ~) answers nothing.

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

answered() {
  pane_rows | grep -q "Anzahl Fragen  =   $1 /   8"
}

# Each answer went to its own class: all seven hold one point in seven, none two.
expect_one_each() {
  [ "$(pane_rows | grep -o '=  14 %' | wc -l)" = 7 ] ||
    fail "$1: the keypad's digits credited other answers
$(pane_rows)"
}

# The bytes of number pad key $1 in application mode, one hex word each.
keypad_bytes() {
  printf '1b 4f %x' $((0x70 + $1))
}

start_shell "$work"

echo "tmux's own number pad keys"
run_in_pane "$binary"
wait_for_question
[ "$(pane_value '#{keypad_flag}')" = 1 ] || fail "the keypad is not in application mode"
for digit in 1 2 3 4 5 6 7; do
  tm send-keys -t "$pane" "KP$digit"
  wait_until "answer $digit by KP$digit" answered "$digit"
  wait_for_question
done
expect_one_each "tmux"
tm send-keys -t "$pane" KP0
expect_exit 0

for type in xterm xterm-256color vt100 vt220 linux screen tmux-256color; do
  echo "TERM=$type"
  tm send-keys -t "$pane" clear Enter
  wait_until "the shell prompt" prompt_is_last
  run_in_pane env TERM="$type" "$binary"
  wait_for_question
  for digit in 1 2 3 4 5 6 7; do
    # shellcheck disable=SC2046 # one word a byte
    tm send-keys -t "$pane" -H $(keypad_bytes "$digit")
    wait_until "answer $digit by ESC O $(keypad_bytes "$digit" | cut -c7-) under $type" \
      answered "$digit"
    wait_for_question
  done
  expect_one_each "TERM=$type"
  # shellcheck disable=SC2046
  tm send-keys -t "$pane" -H $(keypad_bytes 0)
  expect_exit 0
  # The end gives the keypad back in its own mode, also where no alternate screen takes the
  # modes away with it.
  [ "$(pane_value '#{keypad_flag} #{keypad_cursor_flag}')" = "0 0" ] ||
    fail "TERM=$type: the keypad is left in application mode"
done

echo "slow bytes"
tm send-keys -t "$pane" clear Enter
wait_until "the shell prompt" prompt_is_last
run_in_pane "$binary"
wait_for_question
# Insert, 80 ms a byte: nothing.
for byte in 1b 5b 32 7e; do
  tm send-keys -t "$pane" -H "$byte"
  sleep 0.08
done
sleep 0.7
if pane_rows | grep -q 'Anzahl Fragen'; then fail "a slow Insert answered a question"; fi
waits_at_question || fail "a slow Insert left the question"
# KP3, 300 ms a byte: answer 3.
for byte in 1b 4f 73; do
  tm send-keys -t "$pane" -H "$byte"
  sleep 0.3
done
wait_until "answer 3 by a slow KP3" answered 1
pane_rows | grep -q 'K3  *= 100 %' || fail "a slow KP3 credited another answer
$(pane_rows)"
tm send-keys -t "$pane" 0
expect_exit 0
echo "PASS"
