#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A terminal that cannot place the cursor (dumb), a terminal type without a description and
# no TERM at all: the program says once on standard error, before the first line, that the
# quiz runs line by line, then plays it in line mode to the closing message: a key answers at
# once, without Enter, and nothing is ever drawn twice.

# shellcheck source=SCRIPTDIR/lib.sh
. "$(dirname "$0")/lib.sh"

write_small_quiz "$work"
start_shell "$work"

shows_prompt_row() {
  [ "$(tm capture-pane -p -t "$pane" | sed '/^$/d' | tail -n 1)" = 'Antwort 1 oder 2 (0 beendet):' ]
}
shows_standing() {
  tm capture-pane -p -t "$pane" | grep -qx 'Vorne: .*'
}

lines='das Quiz läuft deshalb zeilenweise wie mit --lines.'
cases=(
  # TERM (- for none) | the note
  "dumb|typwahl: beim Terminaltyp 'dumb' lässt sich der Cursor nicht positionieren; $lines"
  "typwahl-no-such-terminal|typwahl: der Terminaltyp 'typwahl-no-such-terminal' ist unbekannt; $lines"
  "-|typwahl: die Umgebungsvariable TERM ist nicht gesetzt; $lines"
)
for case in "${cases[@]}"; do
  IFS='|' read -r term note <<<"$case"
  echo "TERM=$term"
  clear_pane
  if [ "$term" = - ]; then
    run_in_pane env -u TERM "$binary"
  else
    run_in_pane env TERM="$term" "$binary"
  fi
  wait_until "a question in line mode" shows_prompt_row
  [ "$(pane_value '#{alternate_on}')" = 0 ] || fail "full-screen mode on TERM=$term"
  # The note stands right below the command line, before the first line of the quiz.
  history=$(tm capture-pane -p -J -t "$pane" -S -)
  first=$(grep -n -m 1 -F "/run env" <<<"$history" | cut -d: -f1)
  [ "$(sed -n "$((first + 1))p" <<<"$history")" = "$note" ] ||
    fail "TERM=$term: no note right after the command"
  [ "$(sed -n "$((first + 2))p" <<<"$history" | cut -d: -f1)" = "Tasten" ] ||
    fail "TERM=$term: the question does not follow the note"
  [ "$(grep -c -F 'zeilenweise' <<<"$history")" = 1 ] || fail "TERM=$term: the note more than once"

  # One key answers, with no Enter.
  tm send-keys -t "$pane" 1
  wait_until "the standing after one answer" shows_standing
  wait_until "the second question" shows_prompt_row
  tm send-keys -t "$pane" 0 0
  expect_exit 0
  above_prompt 5 | head -n 2 | grep -qx 'Das Programm wurde beendet.' ||
    fail "TERM=$term: no closing message"
  [ "$(tm capture-pane -p -t "$pane" -S - | grep -c '^Frage ')" = 2 ] ||
    fail "TERM=$term: a question shown more than once"
done
echo "PASS"
