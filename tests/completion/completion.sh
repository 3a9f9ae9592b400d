#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The bash completion, loaded into a plain bash and asked as bash asks it: COMP_WORDS split
# as readline splits a command line (with '=' a word of its own), then the offered words.
#
#   bash tests/completion/completion.sh COMPLETION_FILE
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

[ $# -eq 1 ] || fail "usage: $0 COMPLETION_FILE"
completion=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
[ -f "$completion" ] || fail "no completion file at $1"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir quiz 'alte fragen'
touch typwahl.dat reisen.dat notizen.txt quiz/nord.dat 'mit leerzeichen.dat' -- -q.dat \
  $'neue\nzeile.dat'

# shellcheck source=/dev/null
. "$completion"
[ "$(complete -p typwahl)" = "complete -F _typwahl typwahl" ] || fail "typwahl is not bound to _typwahl"

# The offered words for the command line $1 (words split on blanks; the last one is being
# completed, empty when $1 ends in a blank), sorted, one a line.
offered() {
  local words
  read -r -a words <<<"$1"
  [[ $1 == *' ' ]] && words+=('')
  COMP_WORDS=("${words[@]}")
  COMP_CWORD=$((${#words[@]} - 1))
  COMPREPLY=()
  _typwahl typwahl "${words[COMP_CWORD]}" "${words[COMP_CWORD - 1]}"
  [ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
}

all_options='--check
--format=
--help
--lines
--quiet
--stdin-filename=
--version
-V
-c
-h
-l
-q'
# Never the pieces of the name with a line end; -q.dat as a file, not as an option.
files='./-q.dat
alte fragen
mit leerzeichen.dat
quiz
reisen.dat
typwahl.dat'

# command line | the words offered, separated by '|'
cases=(
  "typwahl |$files"
  "typwahl r|reisen.dat"
  "typwahl q|quiz"
  "typwahl quiz/|quiz/nord.dat"
  "typwahl al|alte fragen"
  "typwahl no|"
  "typwahl ne|"
  "typwahl ./-|./-q.dat"
  "typwahl -|$all_options"
  "typwahl --c|--check"
  "typwahl --f|--format="
  "typwahl --s|--stdin-filename="
  "typwahl --check --stdin-filename = |$files"
  "typwahl --check --stdin-filename = r|reisen.dat"
  "typwahl --check --stdin-filename = quiz/a.dat |$files"
  "typwahl --format = |json
text"
  "typwahl --format = j|json"
  "typwahl --format |json
text"
  "typwahl reisen.dat |"
  "typwahl reisen.dat -|$all_options"
  "typwahl --check reisen.dat |$files"
  "typwahl --check reisen.dat typwahl.dat r|reisen.dat"
  "typwahl -c -|-
$all_options"
  "typwahl --format = json --check |$files"
  "typwahl --format json reisen.dat |"
  "typwahl --lines -q |$files"
  "typwahl -- -|./-q.dat"
  "typwahl -- |$files"
  "typwahl --help |"
  "typwahl -V |"
)

for entry in "${cases[@]}"; do
  line=${entry%%|*}
  expected=${entry#*|}
  got=$(offered "$line")
  [ "$got" = "$expected" ] \
    || fail "'$line<Tab>' offers (< expected, > offered):
$(diff <(echo "$expected") <(echo "$got") || true)"
done

# With '=' not in COMP_WORDBREAKS, --format=j is one word and the value comes with its option.
COMP_WORDS=(typwahl --format=j)
COMP_CWORD=1
COMPREPLY=()
_typwahl typwahl --format=j typwahl
[ "${COMPREPLY[*]}" = "--format=json" ] || fail "'--format=j' offers '${COMPREPLY[*]}'"

# Names that compgen's listing would split at a line feed, or that would be taken for an option:
# every name offered is a file that exists, and one that begins with '-' comes as ./NAME.
mkdir edge
cd edge
touch -- -q.dat $'zwei\nzeilen.dat' ganz.dat
COMP_WORDS=(typwahl '')
COMP_CWORD=1
COMPREPLY=()
_typwahl typwahl '' typwahl
for name in "${COMPREPLY[@]}"; do
  [ -e "$name" ] || fail "'typwahl <Tab>' offers '$name', which is no file"
done
[ "$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ')" = "./-q.dat ganz.dat " ] \
  || fail "'typwahl <Tab>' among odd names offers '${COMPREPLY[*]}'"
cd ..

echo "ok: ${#cases[@]} command lines"
