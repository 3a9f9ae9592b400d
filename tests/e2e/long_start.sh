#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Ctrl-C and SIGTERM during a long start-up (a file of many short comment lines, each of which
# the start-up check must look at) end the program at once, terminal restored, not only once
# the first key is awaited.

# shellcheck source=SCRIPTDIR/lib.sh
. "$(dirname "$0")/lib.sh"

# 60 MB of one-letter comments: some seconds of work under the sanitizers, still a good part of
# a second in a release build.
{
  echo 'A;B'
  yes x | head -n 30000000 || true  # yes ends on the closed pipe
  printf '?F\n!a\nA\n'
} >"$work/typwahl.dat"
start_shell "$work"

for how in ctrl-c term; do
  echo "$how"
  run_in_pane "$binary"
  wait_until "the program's start" test -s "$work/pid"
  sleep 0.05
  if [ "$how" = ctrl-c ]; then
    tm send-keys -t "$pane" C-c
    status=130
  else
    kill -s TERM "$(cat "$work/pid")"
    status=143
  fi
  sent=$(date +%s%N)
  wait_until "the end of the program" program_ended
  took=$((($(date +%s%N) - sent) / 1000000))
  # The wrapper's own end and the polling add their share; the program itself acts within
  # one chunk's work.
  if waits_at_question; then fail "$how: the program got to its first question"; fi
  expect_exit "$status"
  [ "$took" -lt 600 ] || fail "$how: ended $took ms after the signal"
  echo "  ended $took ms after the signal"
done
echo "PASS"
