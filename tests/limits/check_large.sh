#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The authors' check on a large file keeps its memory small and its list readable: 20 million
# empty lines and 2 million answer lines outside every question, and 80,000 lines too long
# to play, are each judged with a peak memory under the limit, each kind as one finding with
# its count of further places.
#
#   check_large.sh TYPWAHL PEAK_MEMORY LIMIT_KIB
# LIMIT_KIB 0 skips the memory check (a sanitizer build needs far more).
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

[ $# -eq 3 ] || fail "usage: $0 TYPWAHL PEAK_MEMORY LIMIT_KIB"
program=$(realpath "$1")
peak_memory=$(realpath "$2")
limit=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
{
  printf 'Ja;Nein\n'
  head -c 20000000 /dev/zero | tr '\0' '\n'
  printf '?Frage\n!Ja\nJa\n!Nein\nNein\n\n'
  yes '!verirrt' | head -n 2000000 || true
} >"$work/quiz.dat"

# Checks $work/quiz.dat into $work/findings, expecting exit status $1, and holds its peak
# memory to the limit.
check_within_limit() {
  local expected=$1 status=0 peak
  LC_ALL=C.UTF-8 "$peak_memory" "$work/peak" "$program" --check "$work/quiz.dat" \
    >"$work/findings" 2>"$work/errors" || status=$?
  [ "$status" -eq "$expected" ] || { cat "$work/errors" >&2; fail "exit status $status, expected $expected"; }
  peak=$(cat "$work/peak")
  echo "check of $(wc -c <"$work/quiz.dat") bytes: peak memory $peak KiB"
  if [ "$limit" -gt 0 ] && [ "$peak" -ge "$limit" ]; then
    fail "peak memory $peak KiB, limit $limit KiB"
  fi
}

check_within_limit 3
# One finding, the first line, with the others as further places of it.
warnings=$(grep -c ': Warnung: die Antwort gehört zu keiner Frage' "$work/findings" || true)
[ "$warnings" -eq 1 ] || fail "$warnings answer lines listed, expected one finding"
grep -q "^$work/quiz.dat:20000008: Warnung: die Antwort gehört zu keiner Frage.*(und 1999999 weitere Stellen: Zeilen 20000009, 20000010, 20000011, …)" "$work/findings" ||
  fail "the first stray answer line is not listed at its line with the others as its places"
tail -n 1 "$work/findings" | grep -q ': 0 Fehler, 1 Warnung, 0 Hinweise, 1 Frage, 2 Klassen$' ||
  fail "summary: $(tail -n 1 "$work/findings")"

# Lines too long are one finding with its further places: the places are counted on the way,
# not kept, so that memory stays bounded however many there are.
{
  printf 'Ja;Nein\n?Frage\n!Ja\nJa\n!Nein\nNein\n\n'
  yes "$(head -c 511 /dev/zero | tr '\0' x)" | head -n 80000 || true  # yes ends on the closed pipe
} >"$work/quiz.dat"
check_within_limit 1
faults=$(grep -c ': Fehler: Zeile länger als 510 Zeichen' "$work/findings" || true)
[ "$faults" -eq 1 ] || fail "$faults findings of long lines, expected one"
grep -q "^$work/quiz.dat:8: Fehler: Zeile länger als 510 Zeichen (und 79999 weitere Stellen: Zeilen 9, 10, 11, …) \[zeile-zu-lang\]$" "$work/findings" ||
  fail "the first long line is not listed at its line with the others as its places"
tail -n 1 "$work/findings" | grep -q ': 1 Fehler, 0 Warnungen, 0 Hinweise, 1 Frage, 2 Klassen$' ||
  fail "summary: $(tail -n 1 "$work/findings")"
