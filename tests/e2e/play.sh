#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One whole quiz in the terminal with a fixed random seed: the question screens, the results
# under the next question, and the last screen that stays in the terminal after the end; on
# the terminal tmux describes, which has an alternate screen, and on one without; in a window
# of 80 x 25 and in one of 80 x 24, where the screen's empty row 1 is left out.

# shellcheck source=SCRIPTDIR/lib.sh
. "$(dirname "$0")/lib.sh"

# The program seeds its random source from the clock; only a fixed clock fixes the order.
if ! command -v faketime >/dev/null; then
  echo "SKIP: faketime is not installed (Debian package faketime); the question order needs a fixed clock"
  exit "$SKIP"
fi

# An Escape byte and a ☺ (byte 1) in the texts must show as glyphs; were they written as they
# are, the Escape sequence would clear the terminal.
printf '%s\n' 'Abenteurer;Genießer;Kulturfreund;Sonnenanbeter' \
  $'?Wohin soll die nächste Reise gehen? \e[2J' '!In die Berge.' 'Abenteurer' \
  '!Nach Rom, Florenz oder Athen.' 'Kulturfreund;Genießer' $'!An einen Strand. \x01' \
  'Sonnenanbeter' '' \
  '?Was essen Sie im Urlaub am liebsten?' '!Was die Küche des Landes bietet.' 'Genießer' \
  '!Was in den Rucksack passt.' 'Abenteurer' '' \
  '?Womit verbringen Sie einen Regentag?' '!Mit einem Museumsbesuch.' 'Kulturfreund' \
  '!Mit einer Wanderung, Regen hin oder her.' 'Abenteurer' '!Mit Warten auf die Sonne.' \
  'Sonnenanbeter' >"$work/typwahl.dat"

first=$(screen_of <<'EOF'
2| Womit verbringen Sie einen Regentag?
4| 1) Mit einem Museumsbesuch.
5| 2) Mit einer Wanderung, Regen hin oder her.
6| 3) Mit Warten auf die Sonne.
8| Antwort (0=Ende):
EOF
)
second=$(screen_of <<'EOF'
2| Wohin soll die nächste Reise gehen? ←[2J
4| 1) In die Berge.
5| 2) Nach Rom, Florenz oder Athen.
6| 3) An einen Strand. ☺
8| Antwort (0=Ende):
23| Abenteurer     = 100 %    Kulturfreund   =   0 %    Anzahl Fragen  =   1 /   3
24| Sonnenanbeter  =   0 %    Genießer       =   0 %
25|                   TYPWAHL - Welcher Typ sind Sie?
EOF
)
third=$(screen_of <<'EOF'
2| Was essen Sie im Urlaub am liebsten?
4| 1) Was die Küche des Landes bietet.
5| 2) Was in den Rucksack passt.
7| Antwort (0=Ende):
23| Abenteurer     = 100 %    Kulturfreund   =   0 %    Anzahl Fragen  =   2 /   3
24| Genießer       =   0 %    Sonnenanbeter  =   0 %
25|                   TYPWAHL - Welcher Typ sind Sie?
EOF
)
# What stays above the prompt: the last screen without its blank top and foot rows, every run
# of blank rows inside cut to one, so that it all stays in sight even in 24 rows.
left_behind=' Das Programm wurde beendet.

 Abenteurer     = 100 %    Kulturfreund   =   0 %    Anzahl Fragen  =   2 /   3
 Sonnenanbeter  =   0 %    Genießer       =   0 %
                   TYPWAHL - Welcher Typ sind Sie?'

# The screen as a window of $rows rows shows it: in 24 rows the screen's row 1 is left out.
in_window() {
  if [ "$rows" = 24 ]; then
    tail -n +2 <<<"$1"
    echo
  else
    echo "$1"
  fi
}

expect_cursor() {
  local column=${1%,*} row=${1#*,}
  [ "$rows" = 24 ] && row=$((row - 1))
  [ "$(cursor)" = "$column,$row" ] ||
    fail "$term in $rows rows: cursor at $(cursor) on the $2 question, expected $column,$row"
}

pane_size_is() {
  [ "$(pane_value '#{pane_width}x#{pane_height}')" = "$1" ]
}

start_shell "$work"
cases=(
  # TERM for the program ("" for the one tmux sets) | alternate screen on while it runs | rows
  '|1|25'
  'vt220|0|25'
  '|1|24'
  'vt220|0|24'
)
for case in "${cases[@]}"; do
  IFS='|' read -r term alternate rows <<<"$case"
  tm resize-window -t e2e -x 80 -y "$rows"
  wait_until "a pane of 80 x $rows" pane_size_is "80x$rows"
  tm send-keys -t "$pane" C-l
  if [ -z "$term" ]; then
    term=$(pane_value '#{default-terminal}')
    run_in_pane env TZ=UTC faketime -f '2024-01-01 12:00:00' "$binary"
  else
    run_in_pane env TERM="$term" TZ=UTC faketime -f '2024-01-01 12:00:00' "$binary"
  fi
  echo "TERM=$term, 80 x $rows"

  wait_for_question
  expect_screen "$term in $rows rows: first question" "$(in_window "$first")"
  expect_cursor 20,8 first
  [ "$(pane_value '#{alternate_on}')" = "$alternate" ] ||
    fail "$term: alternate screen is '$(pane_value '#{alternate_on}')', expected '$alternate'"

  tm send-keys -t "$pane" 2
  wait_until "the second question" shows_screen "$(in_window "$second")"
  expect_cursor 20,8 second

  tm send-keys -t "$pane" 1
  wait_until "the third question" shows_screen "$(in_window "$third")"
  expect_cursor 20,7 third

  # 0 ends the quiz before the last question is answered.
  tm send-keys -t "$pane" 0
  expect_exit 0
  [ "$(pane_value '#{alternate_on}')" = 0 ] || fail "$term: the alternate screen is still on"

  # The prompt stands right below the last screen, and all of it is in the window.
  at=$(cursor)
  prompt_row=${at#*,}
  visible=$(tm capture-pane -p -t "$pane")
  if [ "$at" != "3,$prompt_row" ] || [ "$(sed -n "${prompt_row}p" <<<"$visible")" != '$' ]; then
    fail "$term in $rows rows: the cursor is at $at, not behind the prompt"
  fi
  ((prompt_row > 5)) || fail "$term in $rows rows: the prompt on row $prompt_row, the last screen above the window"
  left=$(sed -n "$((prompt_row - 5)),$((prompt_row - 1))p" <<<"$visible")
  [ "$left" = "$left_behind" ] ||
    fail "$term in $rows rows: last screen differs (< expected, > left in the terminal)
$(diff <(echo "$left_behind") <(echo "$left") || true)"
done
echo "PASS"
