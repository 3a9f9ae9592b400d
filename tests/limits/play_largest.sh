#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Plays the largest legal question file to its end in plain mode, answering 1 to each of the
# 500 questions: the run ends normally, its last frame counts 500 / 500 answered, and the
# process's peak memory stays under the limit.
#
#   play_largest.sh TYPWAHL MAKE_LARGEST PEAK_MEMORY ascii|utf8 LIMIT_KIB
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
"$generator" "$encoding" >"$work/typwahl.dat"

status=0
(cd "$work" && printf '1%.0s' $(seq 500) \
  | LC_ALL=C.UTF-8 "$peak_memory" "$work/peak" "$program" >"$work/frames" 2>"$work/errors") \
  || status=$?
[ "$status" -eq 0 ] || { cat "$work/errors" >&2; fail "exit status $status"; }
[ -s "$work/errors" ] && { cat "$work/errors" >&2; fail "messages on standard error"; }

last=$(awk 'BEGIN { RS = "\f\n" } { frame = $0 } END { print frame }' "$work/frames")
grep -q '^ Das Programm wurde beendet\.$' <<<"$last" || { echo "$last" >&2; fail "no closing message"; }
grep -Eq 'Anzahl Fragen += 500 / 500' <<<"$last" || { echo "$last" >&2; fail "not 500 / 500 answered"; }

peak=$(cat "$work/peak")
echo "largest file ($encoding, $(wc -c <"$work/typwahl.dat") bytes): 500 / 500 answered, peak memory $peak KiB"
if [ "$limit" -gt 0 ] && [ "$peak" -ge "$limit" ]; then
  fail "peak memory $peak KiB, limit $limit KiB"
fi
