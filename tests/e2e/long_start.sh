#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Ctrl-C and SIGTERM during a long start-up (a file of many short comment lines, each of which
# the start-up check must look at) end the program at once, terminal restored, not only once
# the first key is awaited: the program is held while it reads the file, the signal is sent,
# and once it goes on it ends without having drawn a question.

# shellcheck source=SCRIPTDIR/lib.sh
. "$(dirname "$0")/lib.sh"

# 60 MB of one-letter comments: some seconds of work under the sanitizers, still a good part of
# a second in a release build.
{
  echo 'A;B'
  yes x | head -n 30000000 || true  # yes ends on the closed pipe
  printf '?F\n!a\nA\n'
} >"$work/typwahl.dat"
size=$(stat -c %s "$work/typwahl.dat")
start_shell "$work"
# All that reaches the terminal, to tell afterwards whether a question was ever drawn.
tm pipe-pane -t "$pane" "cat >>'$work/terminal'"

has_question_file_open() {
  local fd
  for fd in "/proc/$1/fd/"*; do
    [ "$(readlink "$fd")" = "$work/typwahl.dat" ] && return 0
  done
  return 1
}

# The signal $2 waits for the process $1: in the mask of signals pending for it.
signal_pending() {
  local mask
  mask=$(awk '$1 == "ShdPnd:" { print $2 }' "/proc/$1/status")
  (((0x$mask >> ($2 - 1)) & 1))
}

for how in ctrl-c term; do
  echo "$how"
  run_in_pane "$binary"
  wait_until "the program's start" test -s "$work/pid"
  pid=$(cat "$work/pid")
  wait_until "the start-up's reading of the file" has_question_file_open "$pid"
  kill -STOP "$pid"
  read_so_far=$(bytes_read "$pid")
  ((read_so_far < size)) || fail "$how: the start-up had read all of the file before it was held"
  if [ "$how" = ctrl-c ]; then
    tm send-keys -t "$pane" C-c
    signal=$(kill -l INT)
  else
    kill -s TERM "$pid"
    signal=$(kill -l TERM)
  fi
  wait_until "the signal to reach the held program" signal_pending "$pid" "$signal"
  kill -CONT "$pid"
  expect_exit $((128 + signal))
  echo "  held after $read_so_far of $size bytes read"
done
grep -q -F "$work/run" "$work/terminal" || fail "nothing of the terminal's output was kept"
if grep -q 'Antwort' "$work/terminal"; then fail "the program drew its first question"; fi
echo "PASS"
