#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Without a readable typwahl.dat in the working folder the program says so on row 1 and ends
# with status 1; the message stays on the visible screen, followed by the line on standard
# error that names the folder and the reason, and the prompt right below. A name with control
# characters in it shows them escaped: it neither retitles the window nor clears the screen; a
# name in UTF-8 is shown as typed. With standard error elsewhere (a script's 2>log), the message
# goes there too, before the line that explains it, and so does the start-up check's refusal.

# shellcheck source=SCRIPTDIR/lib.sh
. "$(dirname "$0")/lib.sh"

start_shell "$work"
title=$(pane_value '#{pane_title}')
cases=(
  # what to put in place of the file | the name given | shown as | the line on standard error
  ':||typwahl.dat|typwahl.dat im Ordner WORK nicht lesbar: Datei nicht gefunden'
  'mkdir typwahl.dat||typwahl.dat|WORK/typwahl.dat ist ein Ordner, keine Datei'
  ":|nix\e]2;X\a\e[2J.dat|nix\\x1B]2;X\\x07\\x1B[2J.dat|nix\\x1B]2;X\\x07\\x1B[2J.dat im Ordner WORK nicht lesbar: Datei nicht gefunden"
  ':|Übung.dat|Übung.dat|Übung.dat im Ordner WORK nicht lesbar: Datei nicht gefunden'
)
for case in "${cases[@]}"; do
  IFS='|' read -r make given shown line <<<"$case"
  line=${line//WORK/$work}
  (cd "$work" && rm -rf typwahl.dat && $make)
  tm send-keys -t "$pane" C-l
  tm clear-history -t "$pane"
  if [ -z "$given" ]; then
    run_in_pane "$binary"
    command="$work/run $binary"
  else
    given=$(printf '%b' "$given")
    run_in_pane "$binary" "$given"
    command="$work/run $binary $(printf '%q' "$given")"
  fi
  expect_exit 1
  [ "$(pane_value '#{pane_title}')" = "$title" ] ||
    fail "the name retitled the window: '$(pane_value '#{pane_title}')'"

  # Only the message is written back, not the blank rows under it, so that it stays on the
  # visible screen with the prompt right below it.
  visible=$(tm capture-pane -p -J -t "$pane" | sed -e 's/ *$//' -e '/^$/d')
  expected="\$ $command
Fehler beim einlesen von $shown !:!
typwahl: $line
\$"
  [ "$visible" = "$expected" ] ||
    fail "$make: screen left in the terminal differs (< expected, > actual)
$(diff <(echo "$expected") <(echo "$visible") || true)"
done

cases=(
  # what to put in place of the file | the message | the lines in the log
  ':|Fehler beim einlesen von typwahl.dat !:!|typwahl: typwahl.dat im Ordner WORK nicht lesbar: Datei nicht gefunden'
  "printf 'X\\n?Frage\\nX\\n' >typwahl.dat|Fehler in typwahl.dat, Zeile 3: Antwort erwartet (eine Zeile mit '!' am Anfang)|"
)
for case in "${cases[@]}"; do
  IFS='|' read -r make message explanation <<<"$case"
  explanation=${explanation//WORK/$work}
  (cd "$work" && rm -rf typwahl.dat log && eval "$make")
  tm send-keys -t "$pane" C-l
  tm clear-history -t "$pane"
  # shellcheck disable=SC2016 # expanded by the shell in the pane
  run_in_pane bash -c 'exec "$@" 2>"$0"' "$work/log" "$binary"
  expect_exit 1
  tm capture-pane -p -J -t "$pane" | grep -qxF "$message" || fail "$make: no '$message' on the screen"
  expected=$message${explanation:+$'\n'$explanation}
  [ "$(cat "$work/log")" = "$expected" ] ||
    fail "$make: standard error differs (< expected, > actual)
$(diff <(echo "$expected") "$work/log" || true)"
done
echo "PASS"
