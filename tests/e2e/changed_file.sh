#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# typwahl.dat truncated or rewritten in place while a question waits, also with its size and
# times kept and a link taken away at the same moment: the next round ends the program on a
# cleared screen with the message on row 1, terminal restored, status 1. A file renamed over
# it, chmod or touch -a change nothing: the run plays the file it checked.

# shellcheck source=SCRIPTDIR/lib.sh
. "$(dirname "$0")/lib.sh"

start_shell "$work"
changed='typwahl.dat wurde während des Spiels verändert !:!'
cases=(
  # change | ends
  ': > typwahl.dat|yes'
  'cp typwahl.dat copy && cat copy > typwahl.dat|yes'
  'cp -p typwahl.dat times && sed "s/Uhr/uhr/; s/zehn/Zehn/" times > typwahl.dat && touch -r times typwahl.dat && rm second|yes'
  'cp typwahl.dat copy && printf "K\n" >> copy && mv copy typwahl.dat|no'
  'chmod 400 typwahl.dat && touch -a typwahl.dat|no'
)
for case in "${cases[@]}"; do
  IFS='|' read -r change ends <<<"$case"
  echo "$change"
  write_small_quiz "$work"
  ln -f "$work/typwahl.dat" "$work/second"
  run_in_pane "$binary"
  wait_for_question
  (cd "$work" && eval "$change")
  tm send-keys -t "$pane" 1
  if [ "$ends" = yes ]; then
    expect_exit 1
    visible=$(tm capture-pane -p -t "$pane" | sed '/^$/d' | tail -n 2)
    [ "$visible" = "$changed
\$" ] || fail "after '$change' the terminal shows: $visible"
  else
    wait_until "the second question" waits_at_question
    pane_rows | grep -q 'Anzahl Fragen *= *1 / *2' || fail "after '$change' no second round"
    tm send-keys -t "$pane" 0
    expect_exit 0
  fi
  tm send-keys -t "$pane" clear Enter
  wait_until "the shell prompt" prompt_is_last
done
echo "PASS"
