#!/usr/bin/env bash
# Checks what typwahl ships besides the program: the manual, the sample quiz, the install tree
# and the Debian package, played from where it installs.
#
#   bash tests/package/check.sh BUILD_DIR [manual] [sample] [package]
#
# BUILD_DIR is a configured and built tree; without parts, all three are checked.
#   manual   the manual renders without warnings, and its example question file plays
#   sample   examples/typwahl.dat loads, every name under an answer is a class, and a full
#            play-through answers every question
#   package  cmake --install gives the expected tree; cpack gives a .deb with the expected
#            files and fields; the unpacked program plays the unpacked sample
# Needs groff and man-db for the manual, cpack and dpkg-dev (dpkg-shlibdeps) for the package.
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

[ $# -ge 1 ] || fail "usage: $0 BUILD_DIR [manual] [sample] [package]"
build=$(cd "$1" && pwd)
shift
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(manual sample package)

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
manual=$source_dir/man/typwahl.6
sample=$source_dir/examples/typwahl.dat
binary=$build/typwahl
[ -x "$binary" ] || fail "no built program at $binary"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The rendered manual as a reader sees it; fails on any warning of groff or man.
render() {
  local errors=$work/render.err
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$1" 2>"$errors"
  if [ -s "$errors" ]; then
    cat "$errors" >&2
    fail "man -l $1 warns"
  fi
}

# Plays the quiz in folder $1 with the keys $2; the last screen goes to stdout, and the exit
# status to the file $work/status. $3 is the program, the built one unless given.
play() {
  local program=${3:-$binary}
  local status=0
  (cd "$1" && printf '%s' "$2" | LC_ALL=C.UTF-8 "$program" >"$work/screens" 2>"$work/errors") \
    || status=$?
  echo "$status" >"$work/status"
  awk 'BEGIN { RS = "\f\n" } { s = $0 } END { print s }' "$work/screens"
}

# The authors' check of the question file $1 finds nothing to warn about; $2 says which file.
expect_clean_check() {
  LC_ALL=C.UTF-8 "$binary" --check "$1" >"$work/check" 2>&1 \
    || { cat "$work/check" >&2; fail "$2: typwahl --check finds faults or warnings"; }
}

expect_status() {
  local got
  got=$(cat "$work/status")
  [ "$got" = "$1" ] || { cat "$work/errors" >&2; fail "$2: exit status $got, expected $1"; }
}

expect_line() {
  grep -qE -- "$1" <<<"$2" || { printf '%s\n' "$2" >&2; fail "$3: no line matching '$1'"; }
}

check_manual() {
  local warnings
  warnings=$(groff -man -ww -z "$manual" 2>&1)
  [ -z "$warnings" ] || { echo "$warnings" >&2; fail "groff warns on the manual"; }
  local text
  text=$(render "$manual")
  local section
  for section in NAME SYNOPSIS DESCRIPTION KEYS "THE QUESTION FILE" "PLAIN MODE" FILES \
    "EXIT STATUS" DIAGNOSTICS ENVIRONMENT; do
    grep -qx "$section" <<<"$text" || fail "the manual has no section $section"
  done

  # The example question file, as printed under "Example", must load and score as described:
  # answering 1 twice credits Stadtmensch on both questions.
  mkdir "$work/manual"
  awk '/^   Example$/ { inside = 1; next }
       inside && /^           / { started = 1 }
       inside && started && !/^           / && !/^$/ { exit }
       inside && started { print }' <<<"$text" \
    | sed -e 's/^           //' \
    | awk '{ lines[NR] = $0 } END { n = NR; while (n > 0 && lines[n] == "") n--;
                                    for (i = 1; i <= n; i++) print lines[i] }' \
      >"$work/manual/typwahl.dat"
  [ -s "$work/manual/typwahl.dat" ] || fail "no example question file found in the manual"
  local screen
  screen=$(play "$work/manual" 11)
  expect_status 0 "manual example"
  expect_line '^ Stadtmensch += 100 %' "$screen" "manual example"
  expect_line 'Anzahl Fragen += +2 / +2' "$screen" "manual example"
  expect_clean_check "$work/manual/typwahl.dat" "manual example"
}

check_sample() {
  # Every name under an answer is one of the classes on line 1, and no class is a prefix of
  # another or of the counter row, which would credit the wrong row.
  awk -v file="$sample" '
    function complain(message) { print file ":" NR ": " message > "/dev/stderr"; bad = 1 }
    { sub(/\r$/, "") }
    NR == 1 {
      n = split($0, classes, ";")
      for (i = 1; i <= n; i++) {
        known[classes[i]] = 1
        if (index("Anzahl Fragen", classes[i]) == 1) complain("class \"" classes[i] "\" is a prefix of Anzahl Fragen")
        for (j = 1; j <= n; j++)
          if (i != j && index(classes[j], classes[i]) == 1) complain("class \"" classes[i] "\" is a prefix of \"" classes[j] "\"")
      }
      next
    }
    /^\?/ { questions++; answers[questions] = 0 }
    classline { m = split($0, names, ";"); for (i = 1; i <= m; i++) if (!(names[i] in known)) complain("\"" names[i] "\" is no class"); classline = 0; next }
    /^!/ { classline = 1; answers[questions]++ }
    END {
      if (questions < 8 || questions > 12) complain(questions " questions, not 8 to 12")
      for (q = 1; q <= questions; q++) if (answers[q] < 2 || answers[q] > 5) complain("question " q " has " answers[q] " answers")
      exit bad
    }' "$sample" || fail "the sample quiz has faulty class names"

  mkdir "$work/sample"
  cp "$sample" "$work/sample/"
  local total
  total=$(grep -c '^?' "$sample")
  # Every question has an answer 1, so these keys answer them all; the rest are left over.
  local screen
  screen=$(play "$work/sample" 1111111111111111)
  expect_status 0 "sample quiz"
  expect_line "Anzahl Fragen += +$total / +$total" "$screen" "sample quiz"
  expect_line '^ Das Programm wurde beendet\.' "$screen" "sample quiz"
  expect_clean_check "$sample" "sample quiz"
}

check_package() {
  local version
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
  [ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
  local installed=(
    bin/typwahl
    share/man/man6/typwahl.6.gz
    share/doc/typwahl/examples/typwahl.dat
  )

  # The install tree.
  cmake --install "$build" --prefix "$work/stage" >"$work/install.log"
  local file
  for file in "${installed[@]}"; do
    [ -f "$work/stage/$file" ] || fail "cmake --install gives no $file"
  done
  cmp -s "$work/stage/share/doc/typwahl/examples/typwahl.dat" "$sample" \
    || fail "the installed sample differs from examples/typwahl.dat"

  # The package.
  (cd "$build" && cpack --config CPackConfig.cmake -B "$work/pkg") >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
  local deb=$work/pkg/typwahl_${version}_$(dpkg --print-architecture).deb
  [ -f "$deb" ] || { ls "$work/pkg" >&2; fail "cpack made no $(basename "$deb")"; }
  local contents
  contents=$(dpkg-deb -c "$deb" | awk '{ print $NF }')
  for file in "${installed[@]}"; do
    grep -qx "./usr/$file" <<<"$contents" || fail "the package holds no /usr/$file"
  done
  [ "$(dpkg-deb -f "$deb" Package)" = typwahl ] || fail "package name"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
  [ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "the package names no maintainer"
  [ -n "$(dpkg-deb -f "$deb" Description)" ] || fail "the package has no description"
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  local names library
  names=$(tr ',' '\n' <<<"$depends" | awk '{ print $1 }')
  for library in libc6 libstdc++6 libncursesw6; do
    grep -qxF "$library" <<<"$names" || fail "Depends lacks $library: $depends"
  done

  # The unpacked package: the manual renders, names the sample where it lies, and the
  # program plays the sample from a folder holding it.
  dpkg-deb -x "$deb" "$work/root"
  local text
  text=$(render "$work/root/usr/share/man/man6/typwahl.6.gz")
  local documented=/usr/share/doc/typwahl/examples/typwahl.dat
  grep -qF "$documented" <<<"$text" || fail "the manual does not name $documented"
  mkdir "$work/play"
  cp "$work/root$documented" "$work/play/"
  local program=$work/root/usr/bin/typwahl
  local total
  total=$(grep -c '^?' "$sample")
  local screen
  screen=$(play "$work/play" 12340 "$program")
  expect_status 0 "installed program"
  expect_line "Anzahl Fragen += +[0-9]+ / +$total" "$screen" "installed program"
  expect_line '^ Das Programm wurde beendet\.' "$screen" "installed program"

  # And refuses to start without a question file.
  mkdir "$work/empty"
  play "$work/empty" 1 "$program" >/dev/null
  expect_status 1 "installed program without typwahl.dat"
  grep -qF 'Fehler beim einlesen von typwahl.dat !:!' "$work/errors" \
    || fail "installed program without typwahl.dat: no error message"
}

for part in "${parts[@]}"; do
  case $part in
    manual | sample | package) "check_$part" ;;
    *) fail "unknown part $part" ;;
  esac
  echo "ok: $part"
done
