#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Without a readable typwahl.dat in the working folder the program says so on row 1 and ends
# with status 1; the message stays on the visible screen, followed by the line on standard
# error that names the folder and the reason, and the prompt right below.

# shellcheck source=SCRIPTDIR/lib.sh
. "$(dirname "$0")/lib.sh"

start_shell "$work"
cases=(
  # what to put in place of the file | the reason
  ':|No such file or directory'
  'mkdir typwahl.dat|Is a directory'
)
for case in "${cases[@]}"; do
  IFS='|' read -r make reason <<<"$case"
  (cd "$work" && rm -rf typwahl.dat && $make)
  tm send-keys -t "$pane" C-l
  tm clear-history -t "$pane"
  run_in_pane "$binary"
  expect_exit 1

  # Only the message is written back, not the blank rows under it, so that it stays on the
  # visible screen with the prompt right below it.
  visible=$(tm capture-pane -p -J -t "$pane" | sed -e 's/ *$//' -e '/^$/d')
  expected="\$ $work/run $binary
Fehler beim einlesen von typwahl.dat !:!
typwahl: typwahl.dat im Ordner $work: $reason
\$"
  [ "$visible" = "$expected" ] ||
    fail "$make: screen left in the terminal differs (< expected, > actual)
$(diff <(echo "$expected") <(echo "$visible") || true)"
done
echo "PASS"
