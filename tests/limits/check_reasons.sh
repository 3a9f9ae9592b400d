#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The authors' check under limits set by the shell and with names that cannot be opened: each
# file is one Fehler that gives the true reason in German, with status 1, and the process
# never dies of a signal.
#
#   check_reasons.sh TYPWAHL
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

[ $# -eq 1 ] || fail "usage: $0 TYPWAHL"
program=$(realpath "$1")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf 'Nord;Ost\n?Wohin?\n!Hoch\nNord\n!Weit\nOst\n' >quiz.dat
ln -s schleife schleife
long=$(printf 'n%.0s' $(seq 300))

# Each case: the shell's limit (or none), the check's arguments, the expected finding.
cases=(
  "ulimit -n 4|quiz.dat|quiz.dat: Fehler: nicht lesbar: zu viele offene Dateien [nicht-lesbar]"
  "ulimit -f 0|-|-: Fehler: die Standardeingabe kann nicht zwischengespeichert werden: Datei zu groß [nicht-lesbar]"
  ":|schleife|schleife: Fehler: nicht lesbar: zu viele symbolische Verknüpfungen [nicht-lesbar]"
  ":|quiz.dat/x|quiz.dat/x: Fehler: nicht lesbar: ein Teil des Pfades ist kein Ordner [nicht-lesbar]"
  ":|$long|$long: Fehler: nicht lesbar: Name zu lang [nicht-lesbar]"
)
for case in "${cases[@]}"; do
  IFS='|' read -r limit name expected <<<"$case"
  # Standard input and the findings are pipes, which no limit of a file's size stops.
  # shellcheck disable=SC2002  # a pipe, not the file, is standard input
  found=$(
    cat quiz.dat | (
      # Only standard input, output and error open, whatever the caller left open.
      for fd in /proc/"$BASHPID"/fd/*; do
        fd=${fd##*/}
        [ "$fd" -le 2 ] || eval "exec $fd>&-" 2>/dev/null || true
      done
      eval "$limit"
      LC_ALL=C.UTF-8 exec "$program" --check "$name"
    ) 2>&1
    echo "status $?"
  )
  [ "$(head -n 1 <<<"$found")" = "$expected" ] || fail "$limit, $name: $found"
  [ "$(tail -n 1 <<<"$found")" = "status 1" ] || fail "$limit, $name: $found"
done
echo PASS
