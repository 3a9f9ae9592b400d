#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The authors' check on a large file keeps its memory small and its list readable: 20 million
# empty lines and 5,000 answer lines outside every question are judged with a peak memory
# under the limit, the stray answers listed once with their count of further places.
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
  printf '!verirrt\n%.0s' $(seq 5000)
} >"$work/quiz.dat"

status=0
LC_ALL=C.UTF-8 "$peak_memory" "$work/peak" "$program" --check "$work/quiz.dat" \
  >"$work/findings" 2>"$work/errors" || status=$?
[ "$status" -eq 3 ] || { cat "$work/errors" >&2; fail "exit status $status, expected 3 (warnings only)"; }

# One finding, the first line, with the other 4999 as further places of it.
warnings=$(grep -c ': Warnung: die Antwort gehört zu keiner Frage' "$work/findings" || true)
[ "$warnings" -eq 1 ] || fail "$warnings answer lines listed, expected one finding"
grep -q "^$work/quiz.dat:20000008: Warnung: die Antwort gehört zu keiner Frage.*(und 4999 weitere Stellen: Zeile 20000009, 20000010, 20000011, …)" "$work/findings" ||
  fail "the first stray answer line is not listed at its line with the others as its places"
tail -n 1 "$work/findings" | grep -q ': 0 Fehler, 1 Warnung, 1 Frage, 2 Klassen$' ||
  fail "summary: $(tail -n 1 "$work/findings")"

peak=$(cat "$work/peak")
echo "check of $(wc -c <"$work/quiz.dat") bytes: peak memory $peak KiB"
if [ "$limit" -gt 0 ] && [ "$peak" -ge "$limit" ]; then
  fail "peak memory $peak KiB, limit $limit KiB"
fi
