#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A terminal description whose sequences are long (an sgr0 or smcup of some hundred bytes, as
# some descriptions have): a crash still leaves the alternate screen and the keypad's mode, and
# after Ctrl-Z and fg the quiz is back on the alternate screen.

# shellcheck source=SCRIPTDIR/lib.sh
. "$(dirname "$0")/lib.sh"

for tool in infocmp tic; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (ncurses-bin)"; exit "$SKIP"; }
done

# tmux-256color with 400 harmless bytes in front of sgr0 and smcup.
# The backslash twice: in a sed replacement a lone \E ends a case conversion.
padding=$(printf '\\\\E[0m%.0s' $(seq 100))
infocmp -x tmux-256color |
  sed -e "1,/^tmux-256color/s/^tmux-256color[^,]*,/typwahl-long|tmux-256color with long sequences,/" \
    -e "s/\\bsgr0=/sgr0=$padding/" -e "s/\\bsmcup=/smcup=$padding/" >"$work/long.src"
tic -x -o "$work/terminfo" "$work/long.src" 2>/dev/null
[ -n "$(find "$work/terminfo" -name typwahl-long)" ] || fail "tic made no description"

write_small_quiz "$work"
start_shell "$work"
modes='#{alternate_on} #{keypad_cursor_flag} #{keypad_flag} #{cursor_flag}'
shell_modes=$(pane_value "$modes")

echo "a crash"
run_in_pane env TERMINFO="$work/terminfo" TERM=typwahl-long bash -c "ulimit -c 0; exec \"\$0\"" "$binary"
wait_for_question
kill -s SEGV "$(cat "$work/pid")"
expect_exit 139
[ "$(pane_value "$modes")" = "$shell_modes" ] ||
  fail "after a crash the terminal modes are '$(pane_value "$modes")', before '$shell_modes'"

echo "Ctrl-Z and fg"
run_in_pane env TERMINFO="$work/terminfo" TERM=typwahl-long "$binary"
wait_for_question
tm send-keys -t "$pane" C-z
wait_for_stopped_job "while the quiz is stopped"
[ "$(pane_value "$modes")" = "$shell_modes" ] ||
  fail "while stopped the terminal modes are '$(pane_value "$modes")', before '$shell_modes'"
tm send-keys -t "$pane" fg Enter
wait_for_question
[ "$(pane_value '#{alternate_on} #{keypad_flag}')" = "1 1" ] ||
  fail "after fg the alternate screen or the keypad's mode is off: $(pane_value "$modes")"
tm send-keys -t "$pane" 0
expect_exit 0
echo "PASS"
