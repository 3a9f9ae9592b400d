#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The authors' check on a large file keeps its memory small and its list readable: 20 million
# empty lines and 2 million answer lines outside every question, and 80,000 lines too long
# to play, are each judged with a peak memory under the limit, the first 1,000 findings listed,
# the rest counted in the summary.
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

check_within_limit 2
warnings=$(grep -c ': Warnung: die Antwort steht au' "$work/findings" || true)
[ "$warnings" -eq 1000 ] || fail "$warnings answer lines listed, expected the first 1000"
grep -q "^$work/quiz.dat:20000009: Warnung: die Antwort steht" "$work/findings" ||
  fail "the first stray answer line is not listed at its line"
tail -n 2 "$work/findings" | head -n 1 | grep -q ': 1999000 weitere Befunde nach dem 1000\. nicht einzeln gezeigt$' ||
  fail "no count of the findings not listed: $(tail -n 2 "$work/findings")"
tail -n 1 "$work/findings" | grep -q ': 0 Fehler, 2000000 Warnungen, 1 Frage, 2 Klassen$' ||
  fail "summary: $(tail -n 1 "$work/findings")"

# Each line too long is a fault of its own: the list of them is held to its cap on the way,
# not only when it is written.
{
  printf 'Ja;Nein\n?Frage\n!Ja\nJa\n!Nein\nNein\n\n'
  yes "$(head -c 511 /dev/zero | tr '\0' x)" | head -n 80000 || true  # yes ends on the closed pipe
} >"$work/quiz.dat"
check_within_limit 1
faults=$(grep -c ': Fehler: Zeile länger als 510 Zeichen$' "$work/findings" || true)
[ "$faults" -eq 1000 ] || fail "$faults long lines listed, expected the first 1000"
grep -q "^$work/quiz.dat:8: Fehler: Zeile länger" "$work/findings" ||
  fail "the first long line is not listed at its line"
tail -n 1 "$work/findings" | grep -q ': 80000 Fehler, 0 Warnungen, 1 Frage, 2 Klassen$' ||
  fail "summary: $(tail -n 1 "$work/findings")"
