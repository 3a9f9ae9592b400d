#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""No include cycle among the files of src/, console/ and text/.

    python3 tests/lint/include_cycles.py [SOURCE_DIR]

A header and its source file are one unit (src/check.h and src/check.cpp are src/check), for a
cycle through a source file ties the two units as firmly as one through headers: units a and b
are in a cycle when a's files include b's header and b's files a's. Each cycle is reported with
the include lines that make it; the status is 1 when there is one, 0 otherwise.
"""

import pathlib
import re
import sys

FOLDERS = ("src", "src/quiz", "src/questionfile", "src/authors", "src/app", "console", "text")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def units(top):
    """Each unit's name and its files."""
    found = {}
    for folder in FOLDERS:
        for path in sorted((top / folder).glob("*")):
            if path.suffix in (".h", ".cpp"):
                unit = f"{folder}/{path.stem}"
                found.setdefault(unit, []).append(path)
    return found


def edges(top, found):
    """For each unit, the units it includes, each with the first include line that does."""
    out = {unit: {} for unit in found}
    for unit, paths in found.items():
        for path in paths:
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = str(pathlib.PurePosixPath(match.group(1)).with_suffix(""))
                if target in found and target != unit:
                    where = f"{path.relative_to(top)}:{number}: #include \"{match.group(1)}\""
                    out[unit].setdefault(target, where)
    return out


def components(graph):
    """The strongly connected components of more than one unit (Tarjan's algorithm)."""
    index, low, stack, on_stack, result = {}, {}, [], set(), []
    counter = [0]

    def visit(unit):
        index[unit] = low[unit] = counter[0]
        counter[0] += 1
        stack.append(unit)
        on_stack.add(unit)
        for other in sorted(graph[unit]):
            if other not in index:
                visit(other)
                low[unit] = min(low[unit], low[other])
            elif other in on_stack:
                low[unit] = min(low[unit], index[other])
        if low[unit] == index[unit]:
            component = []
            while True:
                other = stack.pop()
                on_stack.discard(other)
                component.append(other)
                if other == unit:
                    break
            if len(component) > 1:
                result.append(sorted(component))

    sys.setrecursionlimit(10000)
    for unit in sorted(graph):
        if unit not in index:
            visit(unit)
    return result


def main():
    top = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parents[2])
    top = top.resolve()
    found = units(top)
    graph = edges(top, found)
    cycles = components(graph)
    for component in cycles:
        members = set(component)
        print(f"FAIL: include cycle among {', '.join(component)}:")
        for unit in component:
            for other, where in sorted(graph[unit].items()):
                if other in members:
                    print(f"  {unit} -> {other}  ({where})")
    if cycles:
        return 1
    print(f"ok: {len(found)} units of {' and '.join(FOLDERS)} without an include cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
