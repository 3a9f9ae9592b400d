#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `typwahl --check` in a terminal leaves it alone: no screen is drawn or cleared, the terminal
# settings stay as they were, and the findings stand under the command as a pipe gets them,
# followed by the shell's prompt.

# shellcheck source=SCRIPTDIR/lib.sh
. "$(dirname "$0")/lib.sh"

printf '%s\n' 'Nord;Süd' '?Wohin?' '!Hoch' 'nord' '!Tief' 'Süd' >"$work/quiz.dat"
start_shell "$work"
tm send-keys -t "$pane" -l 'echo vorher'
tm send-keys -t "$pane" Enter
run_in_pane "$binary" --check quiz.dat
expect_exit 3

# Wrapped rows joined (-J), the terminal shows what a pipe gets.
visible=$(tm capture-pane -p -J -t "$pane" | sed -e 's/ *$//' -e '/^$/d')
expected="\$ echo vorher
vorher
\$ $work/run $binary --check quiz.dat
$(cd "$work" && { LC_ALL=C.UTF-8 "$binary" --check quiz.dat || true; })
\$"
if [ "$visible" != "$expected" ]; then
  fail "terminal differs (< expected, > actual)
$(diff <(echo "$expected") <(echo "$visible") || true)"
fi
echo "PASS"
