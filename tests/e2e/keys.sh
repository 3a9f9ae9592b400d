#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Keys that are no answer leave the question as it is. Most cursor and function keys arrive as
# escape sequences with digits in them (F5 is ESC [ 1 5 ~); read byte by byte they would answer
# the question or, with a 0, end the quiz. Of the number pad only the digits count, and only
# those the question has.

# shellcheck source=SCRIPTDIR/lib.sh
. "$(dirname "$0")/lib.sh"

# One question, asked again and again: every round shows the same screen but for its count.
{
  echo 'Eins;Zwei'
  for _ in $(seq 12); do printf '%s\n' '?Welche Taste?' '!Eins' 'Eins' '!Zwei' 'Zwei' ''; done
} >"$work/typwahl.dat"

results_after() {
  echo " Eins           = 100 %    Zwei           =   0 %    Anzahl Fragen  = $(printf '%3d' "$1") /  12"
}

# The question after the answer 1 was given $1 times, and no other answer.
question_after() {
  screen_of <<EOF
2| Welche Taste?
4| 1) Eins
5| 2) Zwei
7| Antwort (0=Ende):
24|$(results_after "$1")
25|                   TYPWAHL - Welcher Typ sind Sie?
EOF
}

start_shell "$work"
run_in_pane "$binary"
wait_for_question

groups=(
  # tmux key names, or "-H" and the bytes of a sequence no terminal description knows
  'Up Down Left Right'
  'F1 F5 F10 F12'
  'PPage NPage IC DC Home End'
  'C-Up M-Left M-1 Escape'
  'a x 3 9 Space Enter Tab BSpace'
  'KP/ KP* KP- KP+ KPEnter KP. KP3 KP9'
  '-H 1b 5b 32 30 30 7e'
  '-l ü'
)
answered=0
for group in "${groups[@]}"; do
  # shellcheck disable=SC2086 # the group is a list of words
  tm send-keys -t "$pane" $group
  # The answer 1 behind the group shows once the program has read the group. The x before it
  # answers nothing either way: it ends a sequence still open, or it is a key of its own.
  tm send-keys -t "$pane" x 1
  answered=$((answered + 1))
  wait_until "the answer behind the keys '$group'" shows_screen "$(question_after "$answered")"
  [ "$(cursor)" = 20,7 ] || fail "after the keys '$group' the cursor is at $(cursor), not 20,7"
done

# Only the answers behind the groups count: a key of a group that answered would raise the
# count or credit Zwei, one that ended the quiz would have ended it before.
tm send-keys -t "$pane" 0
expect_exit 0
above_prompt 4 | grep -qxF "$(results_after "$answered")" ||
  fail "the keys answered more than the answers behind them
$(above_prompt 4)"
echo "PASS"
