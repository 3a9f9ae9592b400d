#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# In a locale whose character set puts letters on 0x80 to 0x9F (KOI8-R has ⌡ on 0x9B, the
# 8-bit CSI of the Linux console), no such byte is written: a character there is written as
# '?', in plain mode, in line mode, in the check and on standard error.

set -euo pipefail
readonly SKIP=77

binary=${1:?path of the built typwahl}
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
work=$(mktemp -d "${TMPDIR:-/tmp}/typwahl-e2e.XXXXXX")
trap 'rm -rf "$work"' EXIT

command -v localedef >/dev/null || { echo "SKIP: localedef is not installed"; exit "$SKIP"; }
if ! localedef -i ru_RU -f KOI8-R "$work/ru_RU.KOI8-R" >/dev/null 2>&1; then
  echo "SKIP: no KOI8-R locale can be made here"
  exit "$SKIP"
fi

# A UTF-8 file with ⌡ and ─ in a question, and the check's finding about a class without points.
printf '%s\n' 'Ost;Wes⌡' '?Frage ⌡ mit ─' '!eins' 'Ost' '!zwei' 'Ost' >"$work/typwahl.dat"

# Runs the program in the KOI8-R locale, keys from $1, both streams into $work/out.
run() {
  local keys=$1
  shift
  (cd "$work" && printf '%s' "$keys" |
    LOCPATH="$work" LC_ALL=ru_RU.KOI8-R "$binary" "$@" >"$work/out" 2>&1) || true
}

expect_no_eight_bit_controls() {
  local what=$1
  [ -s "$work/out" ] || { echo "FAIL: $what wrote nothing" >&2; exit 1; }
  if LC_ALL=C grep -q $'[\x80-\x9f]' "$work/out"; then
    echo "FAIL: $what wrote a byte from 0x80 to 0x9F:" >&2
    od -c "$work/out" | head -20 >&2
    exit 1
  fi
}

run 0
grep -q 'Frage ? mit ?' "$work/out" || { echo "FAIL: plain mode shows no '?' for ⌡ and ─" >&2; exit 1; }
expect_no_eight_bit_controls "plain mode"
run 0 --lines
expect_no_eight_bit_controls "line mode"
run '' --check
expect_no_eight_bit_controls "the check"
run 0 $'fehlt\x9b.dat'
expect_no_eight_bit_controls "the failure to open a file"
echo "PASS"
