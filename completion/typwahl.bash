# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Bash completion for typwahl, installed as share/bash-completion/completions/typwahl, where
# bash-completion loads it on first use. It offers the question files (*.dat) and folders,
# the options, and the values of --format; the name that --stdin-filename= gives standard input
# is completed as a question file. The check takes several files and - (standard
# input); a quiz plays one. A name with a line end in it is not offered, and one that begins
# with '-' is offered as ./NAME. It needs none of bash-completion's helpers, so that it also works
# sourced into a plain bash.

_typwahl() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()

  # --format=VALUE: with '=' in COMP_WORDBREAKS (bash's default) the '=' is a word of its own.
  local value=
  if [ "$cur" = "=" ] && [ "$prev" = "--format" ]; then
    value=yes cur=
  elif [ "$cur" = "=" ] && [ "$prev" = "--stdin-filename" ]; then
    # The name for standard input: offered as the question files below.
    cur=
  elif [ "$prev" = "=" ] && ((COMP_CWORD > 1)) && [ "${COMP_WORDS[COMP_CWORD - 2]}" = "--format" ]; then
    value=yes
  elif [ "$prev" = "--format" ]; then
    value=yes
  elif [[ $cur == --format=* ]]; then
    cur=${cur#--format=}
    mapfile -t COMPREPLY < <(compgen -P --format= -W 'text json' -- "$cur")
    return 0
  fi
  if [ -n "$value" ]; then
    mapfile -t COMPREPLY < <(compgen -W 'text json' -- "$cur")
    return 0
  fi

  local i word check='' files=0 options_end=''
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if [ -n "$options_end" ]; then
      files=$((files + 1))
      continue
    fi
    case $word in
      --) options_end=yes ;;
      -h | --help | -V | --version) return 0 ;;
      -c | --check) check=yes ;;
      --format | --stdin-filename | =) ;;
      -?*) [[ $word == -[!-]*c* ]] && check=yes ;;
      *)
        # The value of --format or --stdin-filename (after '=' or on its own) is no file.
        case ${COMP_WORDS[i - 1]} in
          = | --format | --stdin-filename) continue ;;
        esac
        files=$((files + 1))
        ;;
    esac
  done

  if [ -z "$options_end" ] && [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '--check -c --help -h --version -V --lines -l --quiet -q
      --format= --stdin-filename=' -- "$cur")
    # - alone is standard input for the check.
    [ -n "$check" ] && [ "$cur" = "-" ] && COMPREPLY+=(-)
    # No space after --format= or --stdin-filename=, so that the value follows at once.
    if [ ${#COMPREPLY[@]} -eq 1 ] && [[ ${COMPREPLY[0]} == *= ]]; then
      compopt -o nospace 2>/dev/null || true
    fi
    return 0
  fi

  # A quiz plays one file; the check takes any number.
  [ -z "$check" ] && ((files >= 1)) && return 0

  compopt -o filenames 2>/dev/null || true
  # compgen lists a name a line, so a name with a line feed in it comes as pieces that name no
  # file: only a piece that exists is offered. A name that begins with '-' would be read as an
  # option, and is offered as ./NAME.
  local line
  while IFS= read -r line; do
    [ -d "$line" ] && COMPREPLY+=("$(_typwahl_path "$line")")
  done < <(compgen -d -- "$cur")
  while IFS= read -r line; do
    [ -f "$line" ] && COMPREPLY+=("$(_typwahl_path "$line")")
  done < <(compgen -f -X '!*.dat' -- "$cur")
  return 0
}

# The name $1 as it can stand on the command line: ./ before one that begins with '-'.
_typwahl_path() {
  case $1 in
    -*) printf './%s' "$1" ;;
    *) printf '%s' "$1" ;;
  esac
}
complete -F _typwahl typwahl
