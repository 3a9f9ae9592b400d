#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Keys that are no answer leave the question as it is. Most cursor and function keys arrive as
# escape sequences with digits in them (F5 is ESC [ 1 5 ~); read byte by byte they would answer
# the question or, with a 0, end the quiz. Of the number pad only the digits count, and only
# those the question has.

# shellcheck source=SCRIPTDIR/lib.sh
. "$(dirname "$0")/lib.sh"

write_small_quiz "$work"
start_shell "$work"
run_in_pane "$binary"
wait_for_question
question=$(pane_rows)
at=$(cursor)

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
for group in "${groups[@]}"; do
  # shellcheck disable=SC2086 # the group is a list of words
  tm send-keys -t "$pane" $group
  sleep 0.4
  [ "$(pane_rows)" = "$question" ] ||
    fail "the keys '$group' changed the screen
$(diff <(echo "$question") <(pane_rows) || true)"
  [ "$(cursor)" = "$at" ] || fail "the keys '$group' moved the cursor to $(cursor), not $at"
  program_ended && fail "the keys '$group' ended the program"
done

# The program still waits at the same question: one answer is counted, and only one.
tm send-keys -t "$pane" 1
wait_until "the results of one answer" \
  eval 'pane_rows | grep -q "Anzahl Fragen  =   1 /   2"'
wait_for_question
tm send-keys -t "$pane" 0
expect_exit 0
echo "PASS"
