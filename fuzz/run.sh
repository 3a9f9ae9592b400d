#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The checks beyond the ordinary test suite:
#   1. the whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer
#      (cmake --preset sanitize, into build-sanitize) and run there;
#   2. the fuzz targets built with clang (cmake --preset fuzz, into build-fuzz) and each run
#      for a bounded time from a copy of fuzz/corpus, all at once.
# Exits non-zero on a failing test or on any fuzzer finding; findings are kept in
# build-fuzz/findings/ (reproduce one with build-fuzz/fuzz/TARGET FILE).
#
#   bash fuzz/run.sh [SECONDS]     seconds per fuzz target, 60 unless given
# Needs: cmake, ninja-build, g++, clang, libclang-rt-14-dev, and what the test suite needs.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
fuzzers=(quiz_fuzzer load_fuzzer stream_fuzzer)

echo "== sanitizer build of the test suite"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize
ctest --preset sanitize

echo "== fuzz targets"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
findings=build-fuzz/findings
rm -rf "$findings"

# The targets write their scratch folders under TMPDIR; a run cut short leaves them in $work.
export TMPDIR=$work
export UBSAN_OPTIONS=print_stacktrace=1
pids=()
for fuzzer in "${fuzzers[@]}"; do
  mkdir -p "$work/$fuzzer/corpus" "$work/$fuzzer/artifacts"
  cp fuzz/corpus/* "$work/$fuzzer/corpus/"
  # Artifacts need an absolute prefix: a run is played inside its scratch folder.
  "build-fuzz/fuzz/$fuzzer" -max_total_time="$seconds" -max_len=8192 -timeout=30 \
    -print_final_stats=1 -artifact_prefix="$work/$fuzzer/artifacts/" \
    "$work/$fuzzer/corpus" >"$work/$fuzzer/log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!fuzzers[@]}"; do
  fuzzer=${fuzzers[$i]}
  fuzzer_status=0
  wait "${pids[$i]}" || fuzzer_status=$?
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$fuzzer/log")
  if [ "$fuzzer_status" -ne 0 ] || [ -n "$(ls -A "$work/$fuzzer/artifacts")" ]; then
    status=1
    echo "FAIL: $fuzzer (exit status $fuzzer_status)"
    grep -v '^#[0-9]' "$work/$fuzzer/log" | tail -n 60
    mkdir -p "$findings/$fuzzer"
    cp -r "$work/$fuzzer/artifacts/." "$findings/$fuzzer/"
  else
    echo "ok: $fuzzer, ${executions:-?} inputs in $seconds s, no finding"
  fi
done
[ "$status" -eq 0 ] || echo "findings kept in $findings" >&2
exit "$status"
