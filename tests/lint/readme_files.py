#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The README's tables of files match the tree: every source file of the folders of src/, console/ and text/ is named
in its folder's table, and every name there is a file of that folder.

    python3 tests/lint/readme_files.py [SOURCE_DIR]

A row names a file whole (`records.h`) or by its stem for a header with its source file
(`screen` for screen.h and screen.cpp). The status is 1 when the two differ, 0 otherwise.
"""

import pathlib
import re
import sys

FOLDERS = ("src/quiz", "src/questionfile", "src/authors", "src/app", "console", "text")
ROW = re.compile(r"^\|\s*`([^`]+)`\s*\|")


def tables(readme):
    """For each folder, the names in the first column of the table below its heading line."""
    named = {folder: [] for folder in FOLDERS}
    folder = None
    for line in readme.splitlines():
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


def main():
    top = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parents[2])
    top = top.resolve()
    named = tables((top / "README.md").read_text())
    faults = []
    for folder in FOLDERS:
        names = set(named[folder])
        if not names:
            faults.append(f"README.md has no table of the files of {folder}/")
            continue
        files = sorted(p.name for p in (top / folder).iterdir() if p.suffix in (".h", ".cpp"))
        for name in files:
            if name not in names and pathlib.PurePath(name).stem not in names:
                faults.append(f"{folder}/{name} is not named in the README's table of {folder}/")
        for name in sorted(names):
            if name in files:
                continue
            if not any(pathlib.PurePath(f).stem == name for f in files):
                faults.append(f"the README's table of {folder}/ names {name}, which is no file there")
    for fault in faults:
        print(f"FAIL: {fault}")
    if faults:
        return 1
    print("ok: the README's tables name every file of " + " and ".join(FOLDERS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
