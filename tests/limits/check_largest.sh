#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The authors' check on the largest legal question file, in ASCII or in UTF-8: it keeps its
# peak memory under the limit, as the quiz itself does on the same file.
#
#   check_largest.sh TYPWAHL MAKE_LARGEST PEAK_MEMORY ascii|utf8 LIMIT_KIB
# LIMIT_KIB 0 skips the memory check (a sanitizer build needs far more).
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

[ $# -eq 5 ] || fail "usage: $0 TYPWAHL MAKE_LARGEST PEAK_MEMORY ascii|utf8 LIMIT_KIB"
program=$(realpath "$1")
generator=$(realpath "$2")
peak_memory=$(realpath "$3")
encoding=$4
limit=$5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$generator" "$encoding" >"$work/quiz.dat"

status=0
LC_ALL=C.UTF-8 "$peak_memory" "$work/peak" "$program" --check "$work/quiz.dat" \
  >"$work/findings" 2>"$work/errors" || status=$?
# The largest file is legal: no Fehler, whatever it is warned about.
[ "$status" -eq 0 ] || [ "$status" -eq 3 ] || {
  cat "$work/errors" "$work/findings" >&2
  fail "exit status $status"
}
tail -n 1 "$work/findings" | grep -q ': 0 Fehler, [0-9]* Warnung\(en\)\?, [0-9]* Hinweis\(e\)\?, 500 Fragen, 48 Klassen$' ||
  fail "summary: $(tail -n 1 "$work/findings")"

peak=$(cat "$work/peak")
echo "check of the largest file ($encoding, $(wc -c <"$work/quiz.dat") bytes): peak memory $peak KiB"
if [ "$limit" -gt 0 ] && [ "$peak" -ge "$limit" ]; then
  fail "peak memory $peak KiB, limit $limit KiB"
fi
