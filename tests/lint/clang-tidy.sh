#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program's code (src/, console/ and text/) passes clang-tidy with the checks of the root's
# .clang-tidy and no finding.
#
#   bash tests/lint/clang-tidy.sh SOURCE_DIR BUILD_DIR
#
# BUILD_DIR holds the compile_commands.json of a configured build. Exits 77 (skipped) where
# clang-tidy is not installed.
set -euo pipefail

top=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)

if ! command -v clang-tidy >/dev/null; then
  echo "skipped: clang-tidy is not installed"
  exit 77
fi
[ -f "$build/compile_commands.json" ] || { echo "no compile_commands.json in $build" >&2; exit 1; }

cd "$top"
mapfile -t sources < <(git ls-files 'src/*.cpp' 'console/*.cpp' 'text/*.cpp' 2>/dev/null || find src console text -name '*.cpp')
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# One process a file, as many at once as there are cores.
printf '%s\0' "${sources[@]}" |
  xargs -0 -n 1 -P "$(nproc)" clang-tidy --quiet -p "$build" >"$log" 2>&1 || true
if grep -qE '(warning|error):' "$log"; then
  grep -E -A3 '(warning|error):' "$log"
  echo "clang-tidy: findings above" >&2
  exit 1
fi
echo "clang-tidy: ${#sources[@]} files, no finding"
