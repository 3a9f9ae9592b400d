#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# No character of a terminal's sequence is a key, in the screen and in the line mode: each kind
# of sequence (Alt and a function key, mouse reports, the strings of the terminal's own
# reports, the 8-bit forms) is read to its end and answers nothing, and the answer typed behind
# it answers once. A lone Escape ends its sequence after half a second, so that a key that
# follows later is a key again; a character beyond ASCII takes no byte of the next key.

# shellcheck source=SCRIPTDIR/lib.sh
. "$(dirname "$0")/lib.sh"

# One question, asked again and again.
{
  echo 'Eins;Zwei'
  for _ in $(seq 30); do printf '%s\n' '?Welche Taste?' '!Eins' 'Eins' '!Zwei' 'Zwei' ''; done
} >"$work/typwahl.dat"

cases=(
  # what | the bytes, in hex
  'Alt-F1|1b 1b 5b 31 31 7e'
  'X10 mouse, a click at column 16 row 5|1b 5b 4d 20 30 25'
  'SGR mouse, pressed and released|1b 5b 3c 30 3b 31 36 3b 35 4d 1b 5b 3c 30 3b 31 36 3b 35 6d'
  'OSC to BEL|1b 5d 31 31 3b 72 67 62 3a 31 2f 32 2f 30 07'
  'OSC to ST|1b 5d 31 31 3b 72 67 62 3a 31 2f 32 2f 30 1b 5c'
  'DCS|1b 50 31 24 72 30 3b 31 6d 1b 5c'
  'APC|1b 5f 31 32 30 1b 5c'
  'PM|1b 5e 31 32 30 1b 5c'
  'SOS|1b 58 31 32 30 1b 5c'
  'CSI in 8 bits, as UTF-8|c2 9b 32 30 7e'
  'SS3 in 8 bits, as UTF-8|c2 8f 32 50'
  'an umlaut right before the key|c3 bc'
)

# Answers 1 behind each case, the count of answers read by `$1 COUNT`; `$2` is the mode.
play_cases() {
  local answered_is=$1 mode=$2 answered=0 case what bytes
  for case in "${cases[@]}"; do
    IFS='|' read -r what bytes <<<"$case"
    # shellcheck disable=SC2086 # one word a byte
    tm send-keys -t "$pane" -H $bytes 31
    answered=$((answered + 1))
    wait_until "$mode: the answer behind $what" "$answered_is" "$answered"
  done
  # An Escape and a key 0.8 s later: two keys.
  tm send-keys -t "$pane" -H 1b
  sleep 0.8
  tm send-keys -t "$pane" 1
  answered=$((answered + 1))
  wait_until "$mode: the answer 0.8 s after an Escape" "$answered_is" "$answered"
  # Nothing but the answers counted: one more would have shown, a 0 would have ended the quiz.
  sleep 0.3
  "$answered_is" "$answered" || fail "$mode: more answers than typed"
}

# The question waits again after $1 answers.
screen_answered() {
  pane_rows | grep -q "Anzahl Fragen  = $(printf '%3d' "$1") /  30" && waits_at_question
}

# The line mode says "Frage N von 30" for each new question: N - 1 have been answered.
lines_answered() {
  [ "$(tm capture-pane -p -t "$pane" | grep '^Frage [0-9]* von 30$' | tail -n 1 | cut -d' ' -f2)" \
    = "$(($1 + 1))" ] && prompt_row_is_last
}

prompt_row_is_last() {
  [ "$(tm capture-pane -p -t "$pane" | sed '/^$/d' | tail -n 1)" = 'Antwort 1 oder 2 (0 beendet):' ]
}

start_shell "$work"

echo "screen"
run_in_pane "$binary"
wait_for_question
play_cases screen_answered screen
tm send-keys -t "$pane" 0
expect_exit 0

echo "lines"
clear_pane
run_in_pane "$binary" --lines
wait_until "the first question" prompt_row_is_last
play_cases lines_answered lines
# The line mode asks once before it ends.
tm send-keys -t "$pane" 0 0
expect_exit 0
echo "PASS"
