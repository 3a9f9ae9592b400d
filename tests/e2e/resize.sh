#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A window smaller than 80 x 24 shows a hint in place of the screen; keys typed meanwhile
# answer nothing, for the player cannot see the question. Once the window is large enough
# again, the screen comes back as it was, and the program still takes the answer; also when the
# window grows while the program waits for the rest of a sequence behind an Escape.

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

# Rows and columns as the terminal itself has them, which the program's resize signal follows.
terminal_size_is() {
  [ "$(stty -F "$(pane_value '#{pane_tty}')" size)" = "$1" ]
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

# Waiting for a key, the program reads nothing but the keys.
read_at_least() {
  (($(bytes_read "$(cat "$work/pid")") >= $1))
}

# width x height: too narrow by one, too low by one, much smaller, narrower than the hint
for size in 79x25 80x23 60x20 30x10; do
  resize "${size%x*}" "${size#*x}"
  wait_until "the hint at $size" shows_line "$hint"
  # Both are answers to the question under the hint; neither may count. The window grows
  # again only once the program has read them.
  before=$(bytes_read "$(cat "$work/pid")")
  tm send-keys -t "$pane" 2 1
  wait_until "the keys under the hint at $size read" read_at_least $((before + 2))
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

# A resize that comes while the program waits for the rest of a sequence behind an Escape is
# not lost: typed under the hint, the Escape answers nothing and leaves no redraw behind it,
# so only the resize brings the question back. The program is held the moment it has read the
# Escape, within that wait, and the window grows meanwhile.
run_in_pane "$binary"
wait_for_question
question=$(pane_rows)
resize 60 20
wait_until "the hint before the Escape" shows_line "$hint"
pid=$(cat "$work/pid")
before=$(bytes_read "$pid")
tm send-keys -t "$pane" Escape
# Polled without a pause or a subshell, for the wait lasts some hundredths of a second.
deadline=$((SECONDS + 10))
count=$before
until ((count > before)); do
  ((SECONDS < deadline)) || fail "timed out waiting for the Escape to be read"
  read -r _ count <"/proc/$pid/io"
done
kill -STOP "$pid"
resize 80 25
# tmux sets the terminal's size a moment after its own; only then is the signal on its way.
wait_until "the terminal's size of 80 x 25" terminal_size_is '25 80'
kill -CONT "$pid"
wait_until "the question after a resize right behind an Escape" shows_screen "$question"
tm send-keys -t "$pane" 0
expect_exit 0
echo "PASS"
