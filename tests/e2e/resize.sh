#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A window smaller than 80 x 24 shows a hint in place of the screen; keys typed meanwhile
# answer nothing, for the player cannot see the question. Once the window is large enough
# again, the screen comes back as it was, and the program still takes the answer.

# shellcheck source=SCRIPTDIR/lib.sh
. "$(dirname "$0")/lib.sh"

readonly hint='Bitte vergrößern Sie das Fenster auf mindestens 80 × 24 Zeichen.'

write_small_quiz "$work"
start_shell "$work"
run_in_pane "$binary"
wait_for_question
question=$(pane_rows)

pane_size_is() {
  [ "$(pane_value '#{pane_width}x#{pane_height}')" = "$1" ]
}

resize() {
  tm resize-window -t e2e -x "$1" -y "$2"
  wait_until "a pane of $1 x $2" pane_size_is "$1x$2"
}

# The question screen at the top left, the rest of a larger pane empty.
shows_question_at_top_left() {
  local rows
  rows=$(tm capture-pane -p -t "$pane")
  [ "$(head -n 25 <<<"$rows" | awk '{ print } END { for (i = NR; i < 25; i++) print "" }')" = "$question" ] &&
    [ -z "$(tail -n +26 <<<"$rows" | tr -d '\n')" ]
}

# width x height: too narrow by one, too low by one, much smaller, narrower than the hint
for size in 79x25 80x23 60x20 30x10; do
  resize "${size%x*}" "${size#*x}"
  wait_until "the hint at $size" shows_line "$hint"
  # Both are answers to the question under the hint; neither may count.
  tm send-keys -t "$pane" 2 1
  sleep 0.3
  resize 80 25
  wait_until "the question again after $size" shows_screen "$question"
  [ "$(cursor)" = 20,7 ] || fail "after $size the cursor is at $(cursor), not 20,7"
done

resize 100 30
wait_until "the question at the top left of 100 x 30" shows_question_at_top_left
[ "$(cursor)" = 20,7 ] || fail "in 100 x 30 the cursor is at $(cursor), not 20,7"
resize 80 25

tm send-keys -t "$pane" 1
wait_until "the results of one answer" eval 'pane_rows | grep -q "Anzahl Fragen  =   1 /   2"'
tm send-keys -t "$pane" 0
expect_exit 0
echo "PASS"
