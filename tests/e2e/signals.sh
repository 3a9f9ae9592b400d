#!/usr/bin/env bash
# Ctrl-C, SIGTERM and SIGHUP while the program waits at a question: it restores the terminal
# and ends with 128 + the signal's number.

. "$(dirname "$0")/lib.sh"

write_small_quiz "$work"
start_shell "$work"
modes='#{alternate_on} #{keypad_cursor_flag} #{keypad_flag} #{cursor_flag}'
shell_modes=$(pane_value "$modes")

cases=(
  # how | signal | status
  'ctrl-c|INT|130'
  'kill|TERM|143'
  'kill|HUP|129'
)
for case in "${cases[@]}"; do
  IFS='|' read -r how signal status <<<"$case"
  echo "SIG$signal by $how"
  run_in_pane "$binary"
  wait_for_question
  if [ "$how" = ctrl-c ]; then
    tm send-keys -t "$pane" C-c
  else
    kill -s "$signal" "$(cat "$work/pid")"
  fi
  expect_exit "$status"
  [ "$(pane_value "$modes")" = "$shell_modes" ] ||
    fail "after SIG$signal the terminal modes are '$(pane_value "$modes")', before '$shell_modes'"
done
echo "PASS"
