#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Memory running out while the window grows: whichever allocation of the resize fails, the
# program either draws the screen in its new size and goes on, or gives the terminal back (its
# settings and modes as before) and ends with "typwahl: zu wenig Speicher" and status 1; never
# an abort or a crash on a screen that was not resized.

# shellcheck source=SCRIPTDIR/lib.sh
. "$(dirname "$0")/lib.sh"

failing=${2:?path of the preloaded library that makes allocations fail}

write_small_quiz "$work"
start_shell "$work"
modes='#{alternate_on} #{keypad_cursor_flag} #{keypad_flag} #{cursor_flag}'
shell_modes=$(pane_value "$modes")

answered_once() {
  pane_rows | grep -q 'Anzahl Fragen  =   1 /   2' && waits_at_question
}
pane_size_is() {
  [ "$(pane_value '#{pane_width}x#{pane_height}')" = "$1" ]
}
# The second question, drawn in the grown window, or the program's end.
redrawn_or_ended() {
  program_ended || [ "$(cursor)" = 20,7 ]
}

question_or_ended() {
  program_ended || waits_at_question
}
answered_or_ended() {
  program_ended || answered_once
}

# Plays the first answer, grows the window and ends the quiz, with $1 in the environment and
# standard error in a file. False when the program ended before the resize. A key sent as the
# program ends goes to the shell, whose command line is cleared before the next run.
play_and_grow() {
  tm resize-window -t e2e -x 80 -y 25
  wait_until "a pane of 80 x 25" pane_size_is 80x25
  tm send-keys -t "$pane" C-u clear Enter
  wait_until "the shell prompt" prompt_is_last
  run_in_pane bash -c "exec env LD_PRELOAD=\"\$0\" \"\$1\" \"\$2\" 2>\"\$3\"" \
    "$failing" "$1" "$binary" "$work/errors"
  wait_until "a question" question_or_ended
  program_ended && return 1
  tm send-keys -t "$pane" 1
  wait_until "the first answer" answered_or_ended
  program_ended && return 1
  if [ "${grow:-yes}" = yes ]; then
    tm resize-window -t e2e -x 100 -y 30
    wait_until "a pane of 100 x 30" pane_size_is 100x30
  fi
  wait_until "the screen in the grown window" redrawn_or_ended
  program_ended || tm send-keys -t "$pane" 0
  wait_until "the end of the program" program_ended
}

# The end after a failure from allocation $1 on: the terminal as before, and either the quiz
# played to its end or the message and status 1.
expect_memory_end() {
  local status
  status=$(cat "$work/status")
  [ "$(ended_by)" = "exit $status" ] || fail "allocation $1 failing: ended by '$(ended_by)'"
  case $status in
    0) ;;
    1)
      [ "$(cat "$work/errors")" = "typwahl: zu wenig Speicher" ] ||
        fail "allocation $1 failing: on standard error '$(cat "$work/errors")'"
      ;;
    *) fail "allocation $1 failing: status $status" ;;
  esac
  [ "$(cat "$work/stty.before")" = "$(cat "$work/stty.after")" ] ||
    fail "allocation $1 failing: the terminal settings changed"
  [ "$(pane_value "$modes")" = "$shell_modes" ] ||
    fail "allocation $1 failing: the terminal modes are '$(pane_value "$modes")'"
}

play_and_grow FAILMALLOC_REPORT="$work/count" || fail "the play without a failure ended early"
expect_memory_end none
[ "$(cat "$work/status")" = 0 ] || fail "the play without a failure ended with $(cat "$work/status")"
all=$(cat "$work/count")

# Near the first allocation that the program reaches the resize with: the failures from much
# earlier on end it before.
low=1
high=$all
while ((low < high)); do
  middle=$(((low + high) / 2))
  if play_and_grow FAILMALLOC_FROM="$middle"; then high=$middle; else low=$((middle + 1)); fi
done
# The same play with no resize makes the allocations of the end alone; what the resize makes
# varies with the timing of its redraws, so a few more are taken, never more than there are.
grow=no play_and_grow FAILMALLOC_REPORT="$work/count" || fail "the play without a resize ended early"
last=$((low + all - $(cat "$work/count") + 8))
((last <= all)) || last=$all
echo "allocations $low to $last, from the first answer on through the resize; $all in all"
for ((from = low; from <= last; ++from)); do
  # A failure that ends the program before the resize is looked at all the same.
  play_and_grow FAILMALLOC_FROM="$from" || true
  expect_memory_end "$from"
done
echo "PASS"
