#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The C++ files of the program, its tests, fuzz targets and benchmarks are as clang-format, with
# the root's .clang-format, would write them.
#
#   bash tests/lint/clang-format.sh [SOURCE_DIR]
#
# Names every file that differs, with the lines clang-format would change. Exits 77 (skipped)
# where clang-format is not installed.
set -euo pipefail

top=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
cd "$top"

if ! command -v clang-format >/dev/null; then
  echo "skipped: clang-format is not installed"
  exit 77
fi

mapfile -d '' files < <(find src console text tests fuzz bench -type f \
  \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
[ ${#files[@]} -gt 0 ] || { echo "no C++ files found under $top" >&2; exit 1; }

unformatted=0
for file in "${files[@]}"; do
  if ! clang-format --style=file "$file" | diff -u --label "$file" --label "$file (formatted)" \
    "$file" -; then
    unformatted=$((unformatted + 1))
  fi
done
if [ "$unformatted" -gt 0 ]; then
  echo "$unformatted of ${#files[@]} files differ from clang-format's layout;" \
    "clang-format -i FILE... puts them right" >&2
  exit 1
fi
echo "PASS: ${#files[@]} files"
