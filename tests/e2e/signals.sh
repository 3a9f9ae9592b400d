#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every signal that would end the program while it waits at a question (Ctrl-C, Ctrl-\, kill
# with any of the signals whose default ends a process, the crash signals too): it restores the
# terminal (settings and modes), then ends by that same signal, so that the shell shows 128 +
# the signal's number and a calling program sees the death by signal. A signal that the caller
# ignores stays ignored; Ctrl-\ leaves no core file; Ctrl-Z gives the shell its terminal as it
# was until fg; a terminal that goes away while SIGHUP is ignored still ends the program.

# shellcheck source=SCRIPTDIR/lib.sh
. "$(dirname "$0")/lib.sh"

write_small_quiz "$work"

last_row_is() {
  [ "$(tm capture-pane -p -t "$pane" | sed '/^$/d' | tail -n 1)" = "$1" ]
}
start_shell "$work"
modes='#{alternate_on} #{keypad_cursor_flag} #{keypad_flag} #{cursor_flag}'
shell_modes=$(pane_value "$modes")

cases=(
  # how | signal
  'C-c|INT'
  'C-\|QUIT'
)
for signal in TERM HUP ALRM USR1 USR2 PIPE VTALRM PROF XCPU XFSZ SYS TRAP SEGV BUS FPE ILL ABRT \
  RTMIN RTMAX; do
  cases+=("kill|$signal")
done
for case in "${cases[@]}"; do
  IFS='|' read -r how signal <<<"$case"
  echo "SIG$signal by $how"
  # A crash signal would dump core where the limit allows it; the folder is the test's own.
  run_in_pane bash -c "ulimit -c 0; exec \"\$0\"" "$binary"
  wait_for_question
  if [ "$how" != kill ]; then
    tm send-keys -t "$pane" "$how"
  else
    kill -s "$signal" "$(cat "$work/pid")"
  fi
  expect_exit $((128 + $(kill -l "$signal")))
  [ "$(ended_by)" = "signal $(kill -l "$signal")" ] ||
    fail "after SIG$signal the program ended by '$(ended_by)', not by the signal"
  [ "$(pane_value "$modes")" = "$shell_modes" ] ||
    fail "after SIG$signal the terminal modes are '$(pane_value "$modes")', before '$shell_modes'"
done

# Output stopped by Ctrl-S, a common slip: a signal from outside still ends the program at once,
# in the screen and in the line mode, where the way out would wait for Ctrl-Q.
for mode in screen lines; do
  echo "SIGTERM while output is stopped, $mode"
  if [ "$mode" = screen ]; then
    run_in_pane "$binary"
    wait_for_question
  else
    run_in_pane "$binary" --lines
    wait_until "a question in line mode" last_row_is 'Antwort 1 oder 2 (0 beendet):'
  fi
  tm send-keys -t "$pane" C-s
  # A key, whose answer the program cannot write while output stops.
  tm send-keys -t "$pane" x
  sleep 0.3
  kill -s TERM "$(cat "$work/pid")"
  expect_exit 143
  [ "$(pane_value "$modes")" = "$shell_modes" ] ||
    fail "after SIGTERM with output stopped the modes are '$(pane_value "$modes")'"
done

echo "Ctrl-C ignored by the caller"
run_in_pane bash -c "trap '' INT; exec \"\$0\"" "$binary"
wait_for_question
tm send-keys -t "$pane" C-c
sleep 0.5
program_ended && fail "an ignored SIGINT ended the program ($(ended_by))"
waits_at_question || fail "an ignored SIGINT left the question"
tm send-keys -t "$pane" 0
expect_exit 0

echo "Ctrl-\\ where a core file could be written"
pattern=$(cat /proc/sys/kernel/core_pattern 2>/dev/null || echo '|')
if [ "${pattern:0:1}" != '|' ] && [ "$(ulimit -Hc)" != 0 ]; then
  rm -f "$work"/core*
  run_in_pane bash -c "ulimit -c unlimited; exec \"\$0\"" "$binary"
  wait_for_question
  tm send-keys -t "$pane" "C-\\"
  expect_exit 131
  if compgen -G "$work/core*" >/dev/null; then fail "Ctrl-\\ left a core file"; fi
else
  echo "  skipped: core files go to '$pattern' or are not allowed"
fi

echo "Ctrl-Z and fg"
run_in_pane "$binary"
wait_for_question
tm send-keys -t "$pane" C-z
wait_for_stopped_job "while the quiz is stopped"
[ "$(pane_value "$modes")" = "$shell_modes" ] ||
  fail "while stopped the terminal modes are '$(pane_value "$modes")', before '$shell_modes'"
tm send-keys -t "$pane" fg Enter
wait_for_question
[ "$(pane_value '#{keypad_flag}')" = 1 ] || fail "after fg the keypad is not in application mode"
tm send-keys -t "$pane" 0
expect_exit 0
[ "$(pane_value "$modes")" = "$shell_modes" ] ||
  fail "after fg and the end the terminal modes are '$(pane_value "$modes")', before '$shell_modes'"

# The same when the shell's settings are on the terminal before the stop is handled, as when
# the shell takes it back first: fg puts the quiz's settings back, and a key answers at once.
echo "a stop after the shell took its settings back"
run_in_pane "$binary"
wait_for_question
stty -F "$(pane_value '#{pane_tty}')" "$(cat "$work/stty.before")"
# The whole job, as Ctrl-Z stops it.
kill -s TSTP -- "-$(ps -o pgid= -p "$(cat "$work/pid")" | tr -d ' ')"
wait_for_stopped_job "while the quiz is stopped"
tm send-keys -t "$pane" fg Enter
wait_for_question
tm send-keys -t "$pane" 0
expect_exit 0

# Last: the terminal goes with the server.
echo "the terminal goes away while SIGHUP is ignored"
run_in_pane bash -c "trap '' HUP; exec \"\$0\"" "$binary"
wait_for_question
pid=$(cat "$work/pid")
tm kill-server
gone() {
  [ ! -e "/proc/$pid" ] || [ "$(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null)" = Z ]
}
deadline=$((SECONDS + 5))
until gone; do
  ((SECONDS < deadline)) || { echo "FAIL: the program still runs without its terminal" >&2; exit 1; }
  sleep 0.1
done
echo "PASS"
