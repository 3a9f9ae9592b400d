#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks what typwahl ships besides the program: the manual, the sample quiz, the install tree
# and the Debian package, played from where it installs.
#
#   bash tests/package/check.sh BUILD_DIR [manual] [sample] [package] [german] [lintian] [reproducible]
#
# BUILD_DIR is a configured and built tree; without parts, all are checked.
#   manual   the manual renders without warnings, its example question file plays, and it
#            has an entry for every rule id of the authors' check
#   sample   examples/typwahl.dat loads, every name under an answer is a class, and a full
#            play-through answers every question
#   package  cmake --install --strip gives the expected tree with a stripped program in bin/;
#            cpack gives a .deb with exactly the expected files and fields: the stripped
#            program in /usr/games, the bash completion, the players' README, a machine-readable copyright file
#            with the licence of LICENSE, a changelog.gz whose newest entry is the version;
#            the unpacked program plays the unpacked sample
#   german   po/de.po translates every string of the English manual and guide (po4a), the
#            German manual installs where man -L de finds it and renders without a warning,
#            and the German guide quotes the quiz's fixed texts
#   lintian  lintian reports no error and no warning on the .deb (skipped without lintian)
#   reproducible  two builds of the .deb from copies of the sources in two folders, at two
#            times, are byte-identical, stamped with the changelog's date, and name no folder
# Needs groff and man-db for the manual; po4a and gettext for the German one; cpack, binutils (readelf) and dpkg-dev
# (dpkg-shlibdeps, dpkg-parsechangelog) for the package; lintian for its verdict.
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

[ $# -ge 1 ] || fail "usage: $0 BUILD_DIR [manual] [sample] [package] [german] [lintian] [reproducible]"
build=$(cd "$1" && pwd)
shift
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(manual sample package german lintian reproducible)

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

  # Every rule of the authors' check has its entry under "Rule ids", so that an author can look
  # up each id the check prints or a silencing comment names.
  local ids id entries
  ids=$(sed -n '/^const Rule kRules\[\] = {/,/^};/s/^ *{"\([a-z0-9-]*\)",.*/\1/p' \
    "$source_dir/src/authors/findings.cpp")
  [ -n "$ids" ] || fail "no rule ids found in src/authors/findings.cpp"
  entries=$(sed -n '/^\.SS Rule ids$/,/^\.SS /p' "$manual" | grep -E '^\.BR? ' | sed -e 's/\\%//g')
  for id in $ids; do
    grep -qE "^\.BR? (.* )?$id( |$)" <<<"$entries" || fail "the manual's Rule ids have no entry for $id"
  done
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

# The version the build tree was configured with.
project_version() {
  local version
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
  [ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
  echo "$version"
}

# Builds the .deb into $work/pkg once and prints its path.
build_deb() {
  local deb
  deb=$work/pkg/typwahl_$(project_version)_$(dpkg --print-architecture).deb
  if [ ! -f "$deb" ]; then
    (cd "$build" && cpack --config CPackConfig.cmake -B "$work/pkg") >"$work/cpack.log" 2>&1 \
      || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
    [ -f "$deb" ] || { ls "$work/pkg" >&2; fail "cpack made no $(basename "$deb")"; }
  fi
  echo "$deb"
}

# A stripped program: no symbol table, no debug information, and, as Debian's dh_strip leaves
# it, no .comment section naming the compiler.
expect_stripped() {
  local sections
  sections=$(LC_ALL=C readelf -S -W "$1" | awk '$1 ~ /^\[/ { sub(/^ *\[ *[0-9]+\] */, ""); print $1 }')
  [ -n "$sections" ] || fail "$2: readelf lists no sections in $1"
  local section
  for section in .symtab .debug_info .debug_line .comment; do
    ! grep -qxF -- "$section" <<<"$sections" || fail "$2: $1 is not stripped (has $section)"
  done
}

# The installed README is the players' and authors' one, not the developers'.
expect_players_readme() {
  cmp -s "$1" "$source_dir/doc/typwahl.md" || fail "$2: the installed README.md is not doc/typwahl.md"
}

check_package() {
  local version
  version=$(project_version)

  # The plain install keeps the program in bin/ and carries the licence itself.
  local installed=(
    bin/typwahl
    share/bash-completion/completions/typwahl
    share/doc/typwahl/LICENSE
    share/doc/typwahl/LIESMICH.md
    share/doc/typwahl/README.md
    share/doc/typwahl/examples/typwahl.dat
    share/man/de/man6/typwahl.6.gz
    share/man/man6/typwahl.6.gz
  )
  cmake --install "$build" --strip --prefix "$work/stage" >"$work/install.log"
  diff <(printf '%s\n' "${installed[@]}") <(cd "$work/stage" && find . -type f | sed 's|^\./||' | sort) \
    || fail "cmake --install gives other files than expected (< expected, > installed)"
  cmp -s "$work/stage/share/doc/typwahl/examples/typwahl.dat" "$sample" \
    || fail "the installed sample differs from examples/typwahl.dat"
  cmp -s "$work/stage/share/doc/typwahl/LICENSE" "$source_dir/LICENSE" \
    || fail "the installed LICENSE differs from LICENSE"
  expect_players_readme "$work/stage/share/doc/typwahl/README.md" "cmake --install"
  cmp -s "$work/stage/share/bash-completion/completions/typwahl" "$source_dir/completion/typwahl.bash" \
    || fail "the installed bash completion differs from completion/typwahl.bash"
  expect_stripped "$work/stage/bin/typwahl" "cmake --install --strip"

  # The package: the program in /usr/games as Debian's policy has it for section games, the
  # copyright file and changelog in place of LICENSE.
  local deb
  deb=$(build_deb)
  local packaged=(
    ./usr/games/typwahl
    ./usr/share/bash-completion/completions/typwahl
    ./usr/share/doc/typwahl/LIESMICH.md
    ./usr/share/doc/typwahl/README.md
    ./usr/share/doc/typwahl/changelog.gz
    ./usr/share/doc/typwahl/copyright
    ./usr/share/doc/typwahl/examples/typwahl.dat
    ./usr/share/man/de/man6/typwahl.6.gz
    ./usr/share/man/man6/typwahl.6.gz
  )
  diff <(printf '%s\n' "${packaged[@]}") <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | sort) \
    || fail "the package holds other files than expected (< expected, > packaged)"
  [ "$(dpkg-deb -f "$deb" Package)" = typwahl ] || fail "package name"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
  [ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "package section"
  [ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "the package names no maintainer"
  [ -n "$(dpkg-deb -f "$deb" Description)" ] || fail "the package has no description"
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  local names library
  names=$(tr ',' '\n' <<<"$depends" | awk '{ print $1 }')
  for library in libc6 libstdc++6 libncursesw6; do
    grep -qxF "$library" <<<"$names" || fail "Depends lacks $library: $depends"
  done

  dpkg-deb -x "$deb" "$work/root"
  local doc=$work/root/usr/share/doc/typwahl
  local program=$work/root/usr/games/typwahl
  [ -x "$program" ] || fail "the packaged program is not executable"
  expect_stripped "$program" "the package"
  expect_players_readme "$doc/README.md" "the package"
  bash "$source_dir/tests/completion/completion.sh" "$work/root/usr/share/bash-completion/completions/typwahl" \
    >/dev/null || fail "the packaged bash completion does not complete"

  # The copyright file in Debian's machine-readable format, with the whole licence of LICENSE.
  local copyright=$doc/copyright
  [ "$(head -n 1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] \
    || fail "the copyright file does not open with the machine-readable Format line"
  grep -qx 'Files: \*' "$copyright" || fail "the copyright file has no 'Files: *' paragraph"
  grep -qx 'Copyright: .*typwahl developers' "$copyright" || fail "the copyright file names no holder"
  [ "$(grep -cx 'License: Expat' "$copyright")" = 2 ] \
    || fail "the copyright file does not name and then state the Expat licence"
  diff <(sed -n '/^Permission/,$p' "$source_dir/LICENSE") \
    <(awk '/^License: Expat$/ { n++; next } n == 2' "$copyright" | sed -e 's/^ //' -e 's/^\.$//') \
    || fail "the licence text in the copyright file differs from LICENSE"

  # The changelog: compressed, in Debian's format, its newest entry the package's version.
  local changelog=$work/changelog
  gzip -t "$doc/changelog.gz" || fail "changelog.gz is no gzip file"
  gzip -dc "$doc/changelog.gz" >"$changelog"
  local newest
  # dpkg-parsechangelog reads past a faulty trailer or heading with a warning only.
  if ! newest=$(dpkg-parsechangelog -l "$changelog" -S Version 2>"$work/changelog.err") \
    || [ -s "$work/changelog.err" ]; then
    cat "$work/changelog.err" >&2
    fail "the changelog does not parse cleanly"
  fi
  [ "$newest" = "$version" ] || fail "the changelog's newest entry is $newest, the package $version"

  # The unpacked package: the manual renders, names the sample where it lies, and the
  # program plays the sample from a folder holding it.
  local text
  text=$(render "$work/root/usr/share/man/man6/typwahl.6.gz")
  local documented=/usr/share/doc/typwahl/examples/typwahl.dat
  grep -qF "$documented" <<<"$text" || fail "the manual does not name $documented"
  mkdir "$work/play"
  cp "$work/root$documented" "$work/play/"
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

# The German manual and guide: the translation covers every string of today's English
# sources, neither missing nor fuzzy; the installed German page is the one man -L de finds, and
# it renders without a warning; the German guide quotes the quiz's fixed texts as they are.
check_german() {
  command -v po4a >/dev/null || fail "po4a is not installed (Debian: apt-get install po4a)"
  # The PO file brought up to the sources as the maintainers' command does, in a copy.
  local copy=$work/po4a
  mkdir -p "$copy/man" "$copy/doc"
  cp -r "$source_dir/po" "$copy/"
  cp "$source_dir/man/typwahl.6" "$copy/man/"
  cp "$source_dir/doc/typwahl.md" "$copy/doc/"
  (cd "$copy" && po4a --no-translations po/po4a.cfg) >"$work/po4a.log" 2>&1 \
    || { cat "$work/po4a.log" >&2; fail "po4a cannot update po/de.po"; }
  local statistics
  statistics=$(LC_ALL=C msgfmt --check --statistics -o /dev/null "$copy/po/de.po" 2>&1) \
    || { echo "$statistics" >&2; fail "po/de.po does not compile"; }
  if ! grep -qxE '[0-9]+ translated messages?\.' <<<"$statistics"; then
    echo "$statistics" >&2
    msgattrib --only-fuzzy --no-obsolete "$copy/po/de.po" | grep -A3 '^#, fuzzy' >&2 || true
    msgattrib --untranslated --no-obsolete "$copy/po/de.po" | grep -A3 '^msgid' >&2 || true
    fail "the German translation is incomplete: run 'po4a --no-translations po/po4a.cfg' and translate po/de.po"
  fi

  local stage=$work/german
  cmake --install "$build" --prefix "$stage" >"$work/install-de.log"
  local page=$stage/share/man/de/man6/typwahl.6.gz
  [ -f "$page" ] || fail "no German manual at share/man/de/man6/typwahl.6.gz"
  [ -f "$stage/share/doc/typwahl/LIESMICH.md" ] || fail "no German guide at share/doc/typwahl/LIESMICH.md"
  local found
  found=$(MANPATH=$stage/share/man LC_ALL=C.UTF-8 man -w -L de typwahl)
  [ "$found" = "$page" ] || fail "man -L de finds $found, not the German page"
  local text errors=$work/german.err
  text=$(MANPATH=$stage/share/man LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -L de typwahl 2>"$errors")
  if [ -s "$errors" ]; then
    cat "$errors" >&2
    fail "man --warnings -L de typwahl warns"
  fi
  # A German locale picks the German page without -L; one is built here where none is
  # installed, and the check is left out where the locale's source is missing too.
  if command -v localedef >/dev/null && [ -f /usr/share/i18n/locales/de_DE ]; then
    mkdir "$work/locale"
    localedef -i de_DE -f UTF-8 "$work/locale/de_DE.UTF-8" >/dev/null 2>&1 \
      || fail "localedef cannot build de_DE.UTF-8"
    found=$(env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LOCPATH="$work/locale" LANG=de_DE.UTF-8 \
      MANPATH="$stage/share/man" man -w typwahl)
    [ "$found" = "$page" ] || fail "man typwahl under LANG=de_DE.UTF-8 finds $found, not the German page"
    env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LOCPATH="$work/locale" LANG=de_DE.UTF-8 \
      MANPATH="$stage/share/man" MANWIDTH=80 man --warnings typwahl >/dev/null 2>"$errors"
    if [ -s "$errors" ]; then
      cat "$errors" >&2
      fail "man --warnings typwahl under LANG=de_DE.UTF-8 warns"
    fi
  else
    echo "note: no de_DE locale source; man typwahl under LANG=de_DE.UTF-8 not tried"
  fi
  local warnings
  warnings=$(gzip -dc "$page" | groff -k -man -ww -z 2>&1)
  [ -z "$warnings" ] || { echo "$warnings" >&2; fail "groff warns on the German manual"; }
  local section
  for section in BEZEICHNUNG ÜBERSICHT BESCHREIBUNG OPTIONEN TASTEN "DIE FRAGENDATEI" \
    "EINE FRAGENDATEI PRÜFEN" RÜCKGABEWERT DIAGNOSE; do
    grep -qx "$section" <<<"$text" || fail "the German manual has no section $section"
  done
  local fixed
  for fixed in ' Antwort (0=Ende): ' 'Das Programm wurde beendet.' 'Fehler beim einlesen von DATEI !:!' \
    'Anzahl Fragen' 'typwahl.dat wurde während des Spiels verändert !:!'; do
    grep -qF -- "\`$fixed\`" "$stage/share/doc/typwahl/LIESMICH.md" \
      || fail "the German guide does not quote '$fixed' as the quiz shows it"
  done
}

# The tree's files as a fresh clone has them (with the work tree's changes), into folder $1.
copy_source() {
  mkdir -p "$1"
  if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    # A tracked file deleted in the work tree is left out.
    (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard \
      | while IFS= read -r -d '' file; do [ ! -f "$file" ] || printf '%s\0' "$file"; done \
      | tar -c --null -T -) | tar -x -C "$1"
  else
    (cd "$source_dir" && tar -c --exclude='./build*' --exclude=./.git .) | tar -x -C "$1"
  fi
}

# Configures, builds and packs the sources in folder $1 in $1/build, SOURCE_DATE_EPOCH unset so
# that the changelog's date stands in; prints the package's path.
pack_in() {
  local generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  (
    cd "$1"
    env -u SOURCE_DATE_EPOCH cmake -S . -B build "${generator[@]}" -DTYPWAHL_TESTS=OFF
    env -u SOURCE_DATE_EPOCH cmake --build build
    cd build && env -u SOURCE_DATE_EPOCH cpack --config CPackConfig.cmake
  ) >"$1.log" 2>&1 || { cat "$1.log" >&2; fail "the build in $1 failed"; }
  echo "$1/build/typwahl_$(project_version)_$(dpkg --print-architecture).deb"
}

# Two builds of the package from the same sources, in folders of different names and depths,
# with the sources' times years apart and the builds themselves at different times, give the
# same bytes.
check_reproducible() {
  copy_source "$work/one"
  copy_source "$work/second/build-tree"
  find "$work/second/build-tree" -exec touch -h -d '2001-06-01 12:00:00' {} +
  local first second
  first=$(pack_in "$work/one")
  sleep 1
  second=$(pack_in "$work/second/build-tree")
  if ! cmp "$first" "$second"; then
    mkdir "$work/a" "$work/b"
    dpkg-deb -R "$first" "$work/a"
    dpkg-deb -R "$second" "$work/b"
    diff -r "$work/a" "$work/b" >&2 || true
    ar tv "$first" >&2
    ar tv "$second" >&2
    fail "two builds of the same sources give different packages"
  fi
  local epoch
  epoch=$(dpkg-parsechangelog -l "$source_dir/packaging/changelog" -S Timestamp)
  local stamp
  stamp=$(dpkg-deb --fsys-tarfile "$first" | tar -t --full-time -v | awk 'NR == 1 { print $4 " " $5 }')
  [ "$(date -u -d "$stamp UTC" +%s)" = "$epoch" ] \
    || fail "the package's members are stamped $stamp, not the changelog's date"
  # Owned by root, in sorted order, whoever builds it and however the files were made.
  local owners
  owners=$(dpkg-deb --fsys-tarfile "$first" | tar -tv | awk '{ print $2 }' | sort -u)
  [ "$owners" = root/root ] || fail "the package's members are owned by $owners, not root/root"
  dpkg-deb --fsys-tarfile "$first" | tar -t >"$work/members"
  LC_ALL=C sort -c "$work/members" || fail "the package's members are not in sorted order"
  # No build folder anywhere in the package, compressed members included.
  local root=$work/reproducible
  dpkg-deb -x "$first" "$root"
  ! grep -rqaF "$work" "$root" || fail "the package names its build folder"
  ! find "$root" -name '*.gz' -exec zcat {} + | grep -qaF "$work" || fail "a compressed member names the build folder"
}

# lintian's verdict on the package: no error and no warning. Its whole output is shown, the
# informational tags too. Skipped (status 77) where lintian is not installed.
check_lintian() {
  if ! command -v lintian >/dev/null; then
    echo "skipped: lintian is not installed"
    exit 77
  fi
  local deb
  deb=$(build_deb)
  local status=0
  # lintian warns on stderr when run as root; that says nothing about the package.
  lintian --display-info --fail-on error,warning "$deb" >"$work/lintian.log" 2>"$work/lintian.err" \
    || status=$?
  cat "$work/lintian.log"
  grep -v 'running with root privileges is not recommended' "$work/lintian.err" >&2 || true
  ! grep -qE '^[EW]: ' "$work/lintian.log" || fail "lintian reports errors or warnings"
  [ "$status" -eq 0 ] || fail "lintian ended with status $status"
}

for part in "${parts[@]}"; do
  case $part in
    manual | sample | package | german | lintian | reproducible) "check_$part" ;;
    *) fail "unknown part $part" ;;
  esac
  echo "ok: $part"
done
