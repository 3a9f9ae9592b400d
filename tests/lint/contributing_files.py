#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""CONTRIBUTING.md's tables of the layout match the tree: every source file of the folders of
src/, console/ and text/ is named in its folder's table, every folder of tests/ in the table of
tests/, and every name there is a file or folder of the tree.

    python3 tests/lint/contributing_files.py [SOURCE_DIR]

A table is the one below a line that begins with its folder in backquotes and a dash
("`console/` — ..."). A row names a file whole (`records.h`) or by its stem for a header with
its source file (`screen` for screen.h and screen.cpp); in the table of tests/, a folder with a
trailing slash (`e2e/`). The status is 1 when the tables and the tree differ, 0 otherwise.
"""

import pathlib
import re
import sys

SOURCE_FOLDERS = ("src/quiz", "src/questionfile", "src/authors", "src/app", "console", "text")
TESTS = "tests"
DOCUMENT = "CONTRIBUTING.md"
ROW = re.compile(r"^\|\s*`([^`]+)`\s*\|")


def tables(text, folders):
    """For each folder, the names in the first column of the table below its heading line."""
    named = {folder: [] for folder in folders}
    folder = None
    for line in text.splitlines():
        heading = re.match(r"^`([a-z/]+)/` — ", line)
        if heading:
            folder = heading.group(1) if heading.group(1) in named else None
            continue
        if folder is None:
            continue
        if line.startswith("|"):
            row = ROW.match(line)
            if row:
                named[folder].append(row.group(1))
        elif named[folder] and line.strip():
            folder = None  # the table has ended
    return named


def source_faults(top, folder, names):
    """A source file without a row, and a row that names no source file."""
    files = sorted(p.name for p in (top / folder).iterdir() if p.suffix in (".h", ".cpp"))
    for name in files:
        if name not in names and pathlib.PurePath(name).stem not in names:
            yield f"{folder}/{name} is not named in {DOCUMENT}'s table of {folder}/"
    for name in sorted(names):
        if name not in files and not any(pathlib.PurePath(f).stem == name for f in files):
            yield f"{DOCUMENT}'s table of {folder}/ names {name}, which is no file there"


def test_faults(top, names):
    """A folder of tests/ without a row, and a row that names no folder of tests/."""
    folders = sorted(p.name + "/" for p in (top / TESTS).iterdir() if p.is_dir())
    for name in folders:
        if name not in names:
            yield f"{TESTS}/{name} is not named in {DOCUMENT}'s table of {TESTS}/"
    for name in sorted(names):
        if name not in folders:
            yield f"{DOCUMENT}'s table of {TESTS}/ names {name}, which is no folder there"


def main():
    top = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parents[2])
    top = top.resolve()
    named = tables((top / DOCUMENT).read_text(), SOURCE_FOLDERS + (TESTS,))
    faults = []
    for folder in SOURCE_FOLDERS + (TESTS,):
        names = set(named[folder])
        if not names:
            faults.append(f"{DOCUMENT} has no table of {folder}/")
        elif folder == TESTS:
            faults.extend(test_faults(top, names))
        else:
            faults.extend(source_faults(top, folder, names))
    for fault in faults:
        print(f"FAIL: {fault}")
    if faults:
        return 1
    print(f"ok: {DOCUMENT}'s tables name every file of " + ", ".join(SOURCE_FOLDERS)
          + f" and every folder of {TESTS}/")
    return 0


if __name__ == "__main__":
    sys.exit(main())
