# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Shared by the end-to-end tests: a private tmux server with one 80 x 25 pane running an
# interactive shell, in which the test types the command that starts the program.
#
# A test script sources this file with the built binary as its first argument.

set -euo pipefail

# shellcheck disable=SC2034 # read by the scripts that source this file
readonly SKIP=77

binary=${1:?path of the built typwahl}
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
[ -x "$binary" ] || { echo "not executable: $binary" >&2; exit 1; }
command -v tmux >/dev/null || { echo "tmux is not installed" >&2; exit 1; }

# Inside a tmux session the client would talk to that server, not to ours.
unset TMUX TMUX_PANE

work=$(mktemp -d "${TMPDIR:-/tmp}/typwahl-e2e.XXXXXX")
socket="typwahl-e2e-$$-$RANDOM"
pane=e2e:0.0

tm() {
  timeout 10 tmux -L "$socket" -f /dev/null "$@"
}

socket_path=

cleanup() {
  tm kill-server >/dev/null 2>&1 || true
  # The server leaves its socket behind.
  [ -z "$socket_path" ] || rm -f "$socket_path"
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- pane (with history) ---" >&2
  tm capture-pane -p -t "$pane" -S - >&2 2>/dev/null || true
  exit 1
}

# Polls until the command succeeds; every wait of the tests has a deadline.
wait_until() {
  local what=$1
  shift
  local deadline=$((SECONDS + 10))
  until "$@"; do
    ((SECONDS < deadline)) || fail "timed out waiting for $what"
    sleep 0.1
  done
}

# The bytes the process $1 has read so far, from the first line of its io file ("rchar: N").
bytes_read() {
  local name count
  read -r name count <"/proc/$1/io"
  [ "$name" = rchar: ] || fail "no count of the bytes read by process $1"
  echo "$count"
}

# The visible rows of the pane, trailing blanks removed, always 25 lines.
pane_rows() {
  tm capture-pane -p -t "$pane" | awk '{ rows[NR] = $0 } END { for (i = 1; i <= 25; i++) print rows[i] }'
}

# The cursor as 1-based "column,row".
cursor() {
  local at
  at=$(tm display -p -t "$pane" '#{cursor_x},#{cursor_y}')
  echo "$((${at%,*} + 1)),$((${at#*,} + 1))"
}

pane_value() {
  tm display -p -t "$pane" "$1"
}

# Builds 25 screen rows from lines "ROW|text"; rows not given are empty.
screen_of() {
  awk -F'|' '{ rows[$1] = substr($0, index($0, "|") + 1) }
             END { for (i = 1; i <= 25; i++) print rows[i] }'
}

# The pane's text as one line, empty rows left out: a wrapped message read back whole.
pane_as_line() {
  tm capture-pane -p -t "$pane" | sed '/^$/d' | paste -sd ' '
}

shows_line() {
  [ "$(pane_as_line)" = "$1" ]
}

shows_screen() {
  [ "$(pane_rows)" = "$1" ]
}

expect_screen() {
  local what=$1 expected=$2
  local actual
  actual=$(pane_rows)
  [ "$actual" = "$expected" ] ||
    fail "$what: screen differs (< expected, > actual)
$(diff <(echo "$expected") <(echo "$actual") || true)"
}

# Starts the server with a shell in a pane of 80 x 25 whose working folder is $1. The pane's
# TERM is the one tmux gives it.
start_shell() {
  local folder=$1
  tm new-session -d -x 80 -y 25 -s e2e -c "$folder" \
    "exec env -u LC_ALL -u LC_CTYPE -u LC_MESSAGES -u TYPWAHL_LINES LANG=C.UTF-8 HISTFILE=/dev/null PS1='$ ' \
       bash --norc --noprofile"
  socket_path=$(tm display -p '#{socket_path}')
  wait_until "the shell prompt" prompt_is_last
}

# An empty pane and no history: Ctrl-L at the shell's prompt, and once the shell has cleared the
# screen, the history too. Cleared before the shell is done, the history would take the old rows.
clear_pane() {
  tm send-keys -t "$pane" C-l
  wait_until "the screen cleared" shows_line '$'
  tm clear-history -t "$pane"
}

# The $1 lines right above the shell prompt, read with the history.
above_prompt() {
  tm capture-pane -p -t "$pane" -S - | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' | head -n -1 | tail -n "$1"
}

prompt_is_last() {
  [ "$(tm capture-pane -p -t "$pane" | sed '/^$/d' | tail -n 1)" = '$' ]
}

program_stopped() {
  grep -q '^State:[[:space:]]*T' "/proc/$(cat "$work/pid")/status" 2>/dev/null
}

shell_has_terminal() {
  local shell
  shell=$(tm display -p -t "$pane" '#{pane_pid}')
  [ "$(ps -o tpgid= -p "$shell" | tr -d ' ')" = "$shell" ]
}

# Waits until the program's job has stopped and the shell waits at its prompt. The rest of
# the job stops at once and the program only after its handler has given the terminal back,
# so that the shell's notice and prompt can go to the program's screen just before the program
# leaves it: an empty command line then shows a prompt again.
wait_for_stopped_job() {
  local what=$1
  wait_until "the program to stop $what" program_stopped
  wait_until "the shell to take the terminal back $what" shell_has_terminal
  tm send-keys -t "$pane" Enter
  wait_until "the shell prompt $what" prompt_is_last
}

# Types the command that runs the program in the pane's foreground. A wrapper keeps the pid of
# the program, its exit status as a shell shows it (128 + n after death by signal n), how it
# ended ("exit N" or "signal N", as a calling program sees it) and the terminal settings before
# and after the run in $work. The wrapper traps Ctrl-C and Ctrl-\: a shell script that does not
# would end with its child when the child dies by one of them, and record nothing.
run_in_pane() {
  rm -f "$work/pid" "$work/status" "$work/ended" "$work/stty.before" "$work/stty.after"
  cat >"$work/run" <<'EOF'
#!/usr/bin/env bash
state=$(dirname "$0")
trap : INT QUIT
stty -g >"$state/stty.before"
perl -e '$to = shift; system { $ARGV[0] } @ARGV; $w = $?; open(T, ">", $to) or die;
  print T $w & 127 ? "signal " . ($w & 127) : "exit " . ($w >> 8), "\n"' \
  "$state/ended" bash -c 'echo $$ >"$0/pid"; exec "$@"' "$state" "$@"
read -r how number <"$state/ended"
status=$number
[ "$how" = exit ] || status=$((128 + number))
stty -g >"$state/stty.after"
echo "$status" >"$state/status"
EOF
  chmod +x "$work/run"
  local line="$work/run"
  local word
  for word in "$@"; do line+=" $(printf '%q' "$word")"; done
  # A command that ends in the last column of its row leaves the row marked as wrapped, and a
  # capture with -J then joins it with the program's first line; the paths in it decide the
  # length. A blank behind it moves its end off the edge.
  if (((${#line} + 2) % 80 == 0)); then line+=" "; fi
  tm send-keys -t "$pane" -l "$line"
  tm send-keys -t "$pane" Enter
}

# How the program ended, "exit N" or "signal N"; after expect_exit.
ended_by() {
  cat "$work/ended"
}

program_ended() {
  [ -s "$work/status" ]
}

# Waits for the program's end and checks its exit status and the terminal settings.
expect_exit() {
  local status=$1
  wait_until "the end of the program" program_ended
  [ "$(cat "$work/status")" = "$status" ] ||
    fail "exit status $(cat "$work/status"), expected $status"
  [ "$(cat "$work/stty.before")" = "$(cat "$work/stty.after")" ] ||
    fail "terminal settings changed: $(cat "$work/stty.before") -> $(cat "$work/stty.after")"
  wait_until "the shell prompt after the program" prompt_is_last
}

# A question screen is up when the prompt stands on its row with the cursor behind it.
waits_at_question() {
  local at row
  at=$(cursor)
  row=${at#*,}
  [ "${at%,*}" = 20 ] && [ "$(pane_rows | sed -n "${row}p")" = ' Antwort (0=Ende):' ]
}

wait_for_question() {
  wait_until "a question" waits_at_question
}

# A quiz with two classes and two questions of two answers each, for the tests that need
# some question on the screen but not a particular one.
write_small_quiz() {
  printf '%s\n' 'Nachteule;Frühaufsteher' \
    '?Wann stehen Sie am Sonntag auf?' '!Vor sieben Uhr.' 'Frühaufsteher' '!Gegen Mittag.' \
    'Nachteule' '' \
    '?Wann gehen Sie schlafen?' '!Nach Mitternacht.' 'Nachteule' '!Um zehn.' 'Frühaufsteher' \
    >"$1/typwahl.dat"
}
