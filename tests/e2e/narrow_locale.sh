#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# In the C and POSIX locales, which many containers and ssh sessions have, the character type
# is plain ASCII; the terminal front end writes UTF-8 there, as plain mode does, so that the
# umlauts and the glyphs of control bytes show: on the question screen, in the size hint and in
# the last screen left in the terminal.

# shellcheck source=SCRIPTDIR/lib.sh
. "$(dirname "$0")/lib.sh"

# One question, so that the order needs no fixed clock.
printf '%s\n' 'Genießer;Nachteule' $'?Wie früh frühstücken Sie? \x01' '!Um sieben.' 'Genießer' \
  '!Nie vor Mittag.' 'Nachteule' >"$work/typwahl.dat"

question=$(screen_of <<'EOF'
2| Wie früh frühstücken Sie? ☺
4| 1) Um sieben.
5| 2) Nie vor Mittag.
7| Antwort (0=Ende):
EOF
)
left_behind=' Das Programm wurde beendet.

 Genießer       = 100 %    Nachteule      =   0 %    Anzahl Fragen  =   1 /   1
                   TYPWAHL - Welcher Typ sind Sie?'

start_shell "$work"
for locale in LC_ALL=C LC_ALL=POSIX LANG=; do
  echo "$locale"
  tm resize-window -t e2e -x 80 -y 25
  tm send-keys -t "$pane" C-l
  run_in_pane env -u LC_ALL -u LANG "$locale" "$binary"
  wait_for_question
  expect_screen "question in $locale" "$question"

  tm resize-window -t e2e -x 60 -y 20
  wait_until "the hint in $locale" \
    shows_line 'Bitte vergrößern Sie das Fenster auf mindestens 80 × 24 Zeichen.'
  tm resize-window -t e2e -x 80 -y 25
  wait_until "the question again" shows_screen "$question"

  tm send-keys -t "$pane" 1
  expect_exit 0
  left=$(above_prompt 4)
  [ "$left" = "$left_behind" ] ||
    fail "$locale: last screen differs (< expected, > left in the terminal)
$(diff <(echo "$left_behind") <(echo "$left") || true)"
done
echo "PASS"
