#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# typwahl --lines in a terminal of 80 x 25 and 80 x 24: never full-screen, each key answers at
# once and without Enter, the cursor waits behind the prompt, and the whole game reads as one
# text from the command line down. At 40 columns the lines are wrapped to the width, between
# words and never between a number and its %. After Ctrl-Z and fg the question is said again.
# Ctrl-C, Ctrl-\, SIGTERM and SIGHUP give the terminal back and end the program by the signal,
# the shell's prompt on a line of its own.

# shellcheck source=SCRIPTDIR/lib.sh
. "$(dirname "$0")/lib.sh"

faketime=$(find /usr/lib -path '*/faketime/libfaketime.so.1' -print -quit 2>/dev/null || true)
if [ -z "$faketime" ]; then
  echo "SKIP: libfaketime is not installed (Debian package faketime); the order needs a fixed clock"
  exit "$SKIP"
fi

write_small_quiz "$work"
start_shell "$work"

pane_size_is() {
  [ "$(pane_value '#{pane_width}x#{pane_height}')" = "$1" ]
}
last_line_is() {
  [ "$(tm capture-pane -p -t "$pane" | sed '/^$/d' | tail -n 1)" = "$1" ]
}
# The prompt is up, the cursor right behind it.
waits_for_key() {
  last_line_is 'Antwort 1 oder 2 (0 beendet):' && [ "$(cursor | cut -d, -f1)" = 31 ]
}

shows_hint() {
  tm capture-pane -p -t "$pane" | grep -qx 'Bitte 1 bis 2 drücken, 0 beendet.'
}

expected="Tasten: Nummer für die Antwort, w wiederholt die Frage, s Stand, h Hilfe,
0 beendet.
Frage 1 von 2
Wann gehen Sie schlafen?
 1) Nach Mitternacht.
 2) Um zehn.
Antwort 1 oder 2 (0 beendet):
Bitte 1 bis 2 drücken, 0 beendet.
Antwort 1 oder 2 (0 beendet): 2
Vorne: Frühaufsteher mit 100 %
Frage 2 von 2
Wann stehen Sie am Sonntag auf?
 1) Vor sieben Uhr.
 2) Gegen Mittag.
Antwort 1 oder 2 (0 beendet): 1
Vorne: Frühaufsteher mit 100 %
Das Programm wurde beendet.
Ergebnis nach 2 von 2 Fragen:
Frühaufsteher 100 %
Nachteule 0 %
Ihr Typ: Frühaufsteher (100 %)"

for rows in 25 24; do
  echo "80 x $rows"
  tm resize-window -t e2e -x 80 -y "$rows"
  wait_until "a pane of 80 x $rows" pane_size_is "80x$rows"
  clear_pane
  run_in_pane env LD_PRELOAD="$faketime" FAKETIME='2024-01-01 12:00:00' "$binary" --lines
  wait_until "the first question" waits_for_key
  [ "$(pane_value '#{alternate_on}')" = 0 ] || fail "full-screen mode in $rows rows"
  # No Enter after any key.
  tm send-keys -t "$pane" x
  wait_until "the hint" shows_hint
  tm send-keys -t "$pane" 2
  wait_until "the second question" waits_for_key
  tm send-keys -t "$pane" 1
  expect_exit 0
  history=$(tm capture-pane -p -J -t "$pane" -S - | sed -e 's/ *$//')
  first=$(grep -n -m 1 -F "/run env" <<<"$history" | cut -d: -f1)
  actual=$(sed -n "$((first + 1)),\$p" <<<"$history" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' | head -n -1)
  [ "$actual" = "$expected" ] ||
    fail "80 x $rows: the game reads differently (< expected, > actual)
$(diff <(echo "$expected") <(echo "$actual") || true)"
done

# Ctrl-Z: the shell gets its terminal settings back while the quiz is stopped; after fg the
# question is said again, below what the shell wrote, and a key answers at once, as before.
echo "Ctrl-Z and fg"
tm send-keys -t "$pane" C-l
tm clear-history -t "$pane"
run_in_pane "$binary" --lines
wait_until "a question" waits_for_key
tm send-keys -t "$pane" C-z
wait_for_stopped_job "while stopped"
tm send-keys -t "$pane" "stty -g >$work/stty.stopped" Enter
wait_until "the shell prompt after stty" prompt_is_last
[ "$(cat "$work/stty.stopped")" = "$(cat "$work/stty.before")" ] ||
  fail "stopped, the terminal settings are not the shell's"
tm send-keys -t "$pane" fg Enter
wait_until "the prompt again after fg" waits_for_key
# Counted from the last command line on, whatever the history kept from before.
[ "$(tm capture-pane -p -J -t "$pane" -S - |
  awk '/^\$ .*\/run / { n = 0 } $0 == "Frage 1 von 2" { ++n } END { print n }')" = 2 ] ||
  fail "after fg the question is not said again"
# A 0 only asks; the second ends.
tm send-keys -t "$pane" 0
wait_until "the question before the end" last_line_is \
  'Wirklich beenden? 0 beendet, jede andere Taste spielt weiter.'
tm send-keys -t "$pane" 0
expect_exit 0
above_prompt 4 | grep -qx 'Das Programm wurde beendet.' || fail "no end after fg"

# The bytes of one key may come apart on a slow link: a slow Insert (ESC [ 2 ~) is still one
# key and answers nothing, where read as bytes its 2 would answer.
echo "slow bytes of one key"
run_in_pane "$binary" --lines
wait_until "a question" waits_for_key
for byte in 1b 5b 32 7e; do
  tm send-keys -t "$pane" -H "$byte"
  sleep 0.08
done
wait_until "the hint for the key that is no answer" shows_hint
tm capture-pane -p -t "$pane" | grep -q '^Vorne' && fail "a slow Insert answered the question"
tm send-keys -t "$pane" 0 0
expect_exit 0

# A stop while the shell already holds the terminal: the shell takes it back as soon as the
# first process of the job stops, maybe before the quiz's own handler has run. Whatever the
# terminal is set to at the stop, fg puts the quiz's settings back and a key answers at once.
echo "a stop after the shell took its settings back"
run_in_pane "$binary" --lines
wait_until "a question" waits_for_key
stty -F "$(pane_value '#{pane_tty}')" "$(cat "$work/stty.before")"
# The whole job, as Ctrl-Z stops it.
kill -s TSTP -- "-$(ps -o pgid= -p "$(cat "$work/pid")" | tr -d ' ')"
wait_for_stopped_job "while stopped"
tm send-keys -t "$pane" fg Enter
wait_until "the prompt again after fg" waits_for_key
tm send-keys -t "$pane" 0 0
expect_exit 0

# 40 columns, as a braille display has them: the sample quiz with the keys and the standing
# asked for. No line is longer than the width, none begins with a % torn from its number, an
# answer's continuation rows stand under its text, and the words are those of the same game
# through a pipe, where lines are not wrapped: none is split.
echo "40 columns"
sample=$(cd "$(dirname "$0")/../../examples" && pwd)/typwahl.dat
tm resize-window -t e2e -x 40 -y 25
wait_until "a pane of 40 x 25" pane_size_is "40x25"
tm send-keys -t "$pane" C-l
tm clear-history -t "$pane"
run_in_pane env LD_PRELOAD="$faketime" FAKETIME='2024-01-01 12:00:00' "$binary" --lines "$sample"
narrow_prompt() {
  tm capture-pane -p -t "$pane" | sed '/^$/d' | tail -n 1 | grep -qx 'Antwort 1 bis [0-9] (0 beendet):'
}
wait_until "the first question" narrow_prompt
keys="h 1 s 2 0 0"
for key in $keys; do
  tm send-keys -t "$pane" "$key"
  sleep 0.2
done
expect_exit 0
history=$(tm capture-pane -p -J -t "$pane" -S - | sed -e 's/ *$//')
first=$(grep -n -F "/run env" <<<"$history" | tail -n 1 | cut -d: -f1)
told=$(sed -n "$((first + 1)),\$p" <<<"$history" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' | head -n -1)
long=$(perl -CS -lne 'print if length > 40' <<<"$told")
[ -z "$long" ] || fail "40 columns: lines longer than the width:
$long"
grep -q '^ *%' <<<"$told" && fail "40 columns: a % torn from its number"
grep -q '^    [^ ]' <<<"$told" || fail "40 columns: no answer continued under its text"
piped=$(cd "$(dirname "$sample")" && printf '%s' "${keys// /}" |
  env LD_PRELOAD="$faketime" FAKETIME='2024-01-01 12:00:00' "$binary" --lines "$sample")
[ "$(tr -s ' \n' '  ' <<<"$told")" = "$(tr -s ' \n' '  ' <<<"$piped")" ] ||
  fail "40 columns: the words differ from the game through a pipe (< pipe, > terminal)
$(diff <(tr -s ' \n' '\n' <<<"$piped") <(tr -s ' \n' '\n' <<<"$told") || true)"
tm resize-window -t e2e -x 80 -y 25
wait_until "a pane of 80 x 25" pane_size_is "80x25"

cases=(
  # how | signal | status
  'C-c|INT|130'
  'C-\|QUIT|131'
  'kill|TERM|143'
  'kill|HUP|129'
  # and the other signals that would end it, as a timer or a stray kill sends them
  'kill|ALRM|142'
  'kill|USR1|138'
  'kill|PIPE|141'
  'kill|SEGV|139'
)
for case in "${cases[@]}"; do
  IFS='|' read -r how signal status <<<"$case"
  echo "SIG$signal by $how"
  # A crash signal would dump core where the limit allows it; the folder is the test's own.
  run_in_pane bash -c "ulimit -c 0; exec \"\$0\" --lines" "$binary"
  wait_until "a question" waits_for_key
  if [ "$how" != kill ]; then
    tm send-keys -t "$pane" "$how"
  else
    kill -s "$signal" "$(cat "$work/pid")"
  fi
  expect_exit "$status"
  [ "$(ended_by)" = "signal $(kill -l "$signal")" ] ||
    fail "after SIG$signal the program ended by '$(ended_by)', not by the signal"
done
echo "PASS"
