#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A terminal that cannot place the cursor (dumb), a terminal type without a description and
# no TERM at all: the program says once on standard error, before the first frame, that the
# quiz runs line by line, then plays it in plain mode to the closing message, with frames short
# enough that the question stays in sight above its answers and the prompt.

# shellcheck source=SCRIPTDIR/lib.sh
. "$(dirname "$0")/lib.sh"

write_small_quiz "$work"
start_shell "$work"

shows_prompt_row() {
  pane_rows | grep -qx ' Antwort (0=Ende):'
}
shows_question() {
  pane_rows | grep -q '^ Wann .*?$' && shows_prompt_row
}
shows_results() {
  pane_rows | grep -q 'Anzahl Fragen  =   1 /   2'
}

lines='das Quiz läuft zeilenweise: Antwort tippen, dann die Eingabetaste drücken.'
cases=(
  # TERM (- for none) | the note
  "dumb|typwahl: Der Terminaltyp \"dumb\" kann den Cursor nicht setzen; $lines"
  "typwahl-no-such-terminal|typwahl: Der Terminaltyp \"typwahl-no-such-terminal\" ist unbekannt; $lines"
  "-|typwahl: TERM ist nicht gesetzt; $lines"
)
for case in "${cases[@]}"; do
  IFS='|' read -r term note <<<"$case"
  echo "TERM=$term"
  tm send-keys -t "$pane" C-l
  tm clear-history -t "$pane"
  if [ "$term" = - ]; then
    run_in_pane env -u TERM "$binary"
  else
    run_in_pane env TERM="$term" "$binary"
  fi
  wait_until "a question in plain mode" shows_prompt_row
  shows_question || fail "TERM=$term: the question is out of sight"
  [ "$(pane_value '#{alternate_on}')" = 0 ] || fail "full-screen mode on TERM=$term"
  # The note stands right below the command line, before the first frame.
  history=$(tm capture-pane -p -J -t "$pane" -S -)
  first=$(grep -n -m 1 -F "/run env" <<<"$history" | cut -d: -f1)
  [ "$(sed -n "$((first + 1))p" <<<"$history")" = "$note" ] ||
    fail "TERM=$term: no note right after the command"
  [ "$(grep -c -F 'zeilenweise' <<<"$history")" = 1 ] || fail "TERM=$term: the note more than once"

  # Plain mode reads the terminal a line at a time.
  tm send-keys -t "$pane" 1 Enter
  wait_until "the results of one answer" shows_results
  shows_question || fail "TERM=$term: the second question is out of sight"
  tm send-keys -t "$pane" 0 Enter
  expect_exit 0
  above_prompt 30 | grep -qx ' Das Programm wurde beendet.' ||
    fail "TERM=$term: no closing message"
done
echo "PASS"
