# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Bash completion for typwahl, installed as share/bash-completion/completions/typwahl, where
# bash-completion loads it on first use. It offers the question files (*.dat) and folders,
# the options, and the values of --format. The check takes several files and - (standard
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
      --format | =) ;;
      -?*) [[ $word == -[!-]*c* ]] && check=yes ;;
      *)
        # The value of --format (after '=' or on its own) is no file.
        case ${COMP_WORDS[i - 1]} in
          = | --format) continue ;;
        esac
        files=$((files + 1))
        ;;
    esac
  done

  if [ -z "$options_end" ] && [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '--check -c --help -h --version -V --lines -l --quiet -q
      --format=' -- "$cur")
    # - alone is standard input for the check.
    [ -n "$check" ] && [ "$cur" = "-" ] && COMPREPLY+=(-)
    # No space after --format=, so that its value follows at once.
    if [ ${#COMPREPLY[@]} -eq 1 ] && [ "${COMPREPLY[0]}" = "--format=" ]; then
      compopt -o nospace 2>/dev/null || true
    fi
    return 0
  fi

  # A quiz plays one file; the check takes any number.
  [ -z "$check" ] && ((files >= 1)) && return 0

  compopt -o filenames 2>/dev/null || true
  local line
  while IFS= read -r line; do
    _typwahl_named "$line" && COMPREPLY+=("$(_typwahl_noption "$line")")
  done < <(compgen -d -- "$cur")
  while IFS= read -r line; do
    [ -d "$line" ] || { _typwahl_named "$line" && COMPREPLY+=("$(_typwahl_noption "$line")"); }
  done < <(compgen -f -X '!*.dat' -- "$cur")
  return 0
}

# Whether a line of compgen's names one: compgen gives a name a line, so that a name with a line
# end in it comes as pieces, which name nothing and are left out. A name after ~ is taken as it
# comes.
_typwahl_named() {
  local path=$1 tilde='~'
  [[ $path == "$tilde/"* ]] && path=$HOME/${path#"$tilde/"}
  [[ $path == "$tilde"* ]] || [ -e "$path" ] || [ -L "$path" ]
}

# The name as it is offered: one that begins with '-' behind ./, so that it is not taken for an
# option.
_typwahl_noption() {
  if [[ $1 == -* ]]; then echo "./$1"; else echo "$1"; fi
}
complete -F _typwahl typwahl
