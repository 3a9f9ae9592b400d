#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Ctrl-C, Ctrl-\, SIGTERM and SIGHUP while the program waits at a question: it restores the
# terminal (settings and modes), then ends by that same signal, so that the shell shows 128 +
# the signal's number and a calling program sees the death by signal.

# shellcheck source=SCRIPTDIR/lib.sh
. "$(dirname "$0")/lib.sh"

write_small_quiz "$work"
start_shell "$work"
modes='#{alternate_on} #{keypad_cursor_flag} #{keypad_flag} #{cursor_flag}'
shell_modes=$(pane_value "$modes")

cases=(
  # how | signal | status
  'C-c|INT|130'
  'C-\|QUIT|131'
  'kill|TERM|143'
  'kill|HUP|129'
)
for case in "${cases[@]}"; do
  IFS='|' read -r how signal status <<<"$case"
  echo "SIG$signal by $how"
  run_in_pane "$binary"
  wait_for_question
  if [ "$how" != kill ]; then
    tm send-keys -t "$pane" "$how"
  else
    kill -s "$signal" "$(cat "$work/pid")"
  fi
  expect_exit "$status"
  [ "$(ended_by)" = "signal $(kill -l "$signal")" ] ||
    fail "after SIG$signal the program ended by '$(ended_by)', not by the signal"
  [ "$(pane_value "$modes")" = "$shell_modes" ] ||
    fail "after SIG$signal the terminal modes are '$(pane_value "$modes")', before '$shell_modes'"
done
echo "PASS"
