#!/usr/bin/env bash
# In a locale without umlauts (C, plain ASCII) every glyph the locale cannot write shows as
# '?': on the question screen, in the last screen left in the terminal, and the size hint
# falls back to ASCII spelling.

. "$(dirname "$0")/lib.sh"

# One question, so that the order needs no fixed clock.
printf '%s\n' 'Genießer;Nachteule' $'?Wie früh frühstücken Sie? \x01' '!Um sieben.' 'Genießer' \
  '!Nie vor Mittag.' 'Nachteule' >"$work/typwahl.dat"

start_shell "$work"
run_in_pane env LC_ALL=C "$binary"
wait_for_question
question=$(screen_of <<'EOF'
2| Wie fr?h fr?hst?cken Sie? ?
4| 1) Um sieben.
5| 2) Nie vor Mittag.
7| Antwort (0=Ende):
EOF
)
expect_screen "question in the C locale" "$question"

tm resize-window -t e2e -x 60 -y 20
wait_until "the ASCII hint" \
  shows_line 'Bitte vergroessern Sie das Fenster auf mindestens 80 x 25 Zeichen.'
tm resize-window -t e2e -x 80 -y 25
wait_until "the question again" shows_screen "$question"

tm send-keys -t "$pane" 1
expect_exit 0
last=$(screen_of <<'EOF'
2| Das Programm wurde beendet.
24| Genie?er       = 100 %    Nachteule      =   0 %    Anzahl Fragen  =   1 /   1
25|                   TYPWAHL - welcher Typ sind Sie?
EOF
)
left=$(tm capture-pane -p -t "$pane" -S - | tail -n 26 | head -n 25)
[ "$left" = "$last" ] ||
  fail "last screen differs (< expected, > left in the terminal)
$(diff <(echo "$last") <(echo "$left") || true)"
echo "PASS"
