#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every shell script of the tree passes shellcheck with no finding, notes included.
#
#   bash tests/lint/shellcheck.sh [SOURCE_DIR]
#
# A script is found by what it is, not by a list, so that a new one is checked too: a name
# ending in .sh or .bash, a first line that starts sh, bash or dash, or a "# shellcheck
# shell=" directive in its first lines (files that are sourced, such as the bash completion).
# Tracked files when the tree is a git work tree, otherwise every file under it. Exits 77
# (skipped) where shellcheck is not installed.
set -euo pipefail

top=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
cd "$top"

if ! command -v shellcheck >/dev/null; then
  echo "skipped: shellcheck is not installed"
  exit 77
fi

list_files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard
  else
    find . -path './build*' -prune -o -path ./.git -prune -o -type f -print0
  fi
}

scripts=()
while IFS= read -r -d '' file; do
  [ -f "$file" ] || continue
  case $file in
    *.sh | *.bash) scripts+=("$file"); continue ;;
  esac
  if head -n 1 "$file" | grep -qE '^#! *(/usr)?/bin/(env +)?(ba|da)?sh( |$)' \
    || head -n 5 "$file" | grep -qE '^# shellcheck shell=(ba|da)?sh'; then
    scripts+=("$file")
  fi
done < <(list_files)

[ ${#scripts[@]} -gt 0 ] || { echo "FAIL: no shell script found under $top" >&2; exit 1; }
printf 'shellcheck: %s\n' "${scripts[@]}"
shellcheck --severity=style "${scripts[@]}"
echo "ok: ${#scripts[@]} scripts without a finding"
