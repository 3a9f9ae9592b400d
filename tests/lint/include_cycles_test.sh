#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The include cycle check on small trees: a cycle through a source file is found and named,
# a tree whose includes run one way passes.
#
#   bash tests/lint/include_cycles_test.sh PYTHON3
set -euo pipefail

python=${1:-python3}
script="$(dirname "$0")/include_cycles.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

mkdir -p "$work/src" "$work/console"
printf '#include "console/screen.h"\n' >"$work/src/run.h"
printf '#include "src/run.h"\n#include "src/reader.h"\n' >"$work/src/run.cpp"
printf '#pragma once\n' >"$work/src/reader.h"
printf '#include "src/reader.h"\n' >"$work/src/reader.cpp"
printf '#pragma once\n' >"$work/console/screen.h"

"$python" "$script" "$work" >"$work/out" || fail "a tree without a cycle fails: $(cat "$work/out")"

# The reader calls up into the run from its source file: the two units are a cycle.
printf '#include "src/reader.h"\n#include "src/run.h"\n' >"$work/src/reader.cpp"
status=0
"$python" "$script" "$work" >"$work/out" || status=$?
[ "$status" -eq 1 ] || fail "a cycle through a source file gives status $status, not 1"
grep -q 'include cycle among src/reader, src/run' "$work/out" || fail "the cycle is not named: $(cat "$work/out")"
grep -q 'src/reader.cpp:2: #include "src/run.h"' "$work/out" || fail "the include that closes it is not named"
echo "ok: the cycle check finds a cycle and passes a tree without one"
