#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Every test of the build has a time limit of its own, so that one that hangs fails at its
limit instead of holding the suite up to ctest's default of 25 minutes.

    python3 tests/lint/time_limits.py CTEST BUILD_DIR

Asks ctest for the build's tests (those that gtest_discover_tests found included) and names
each one without a TIMEOUT property.
"""
import json
import subprocess
import sys


def main():
    ctest, build = sys.argv[1], sys.argv[2]
    listing = subprocess.run([ctest, "--show-only=json-v1"], cwd=build, check=True,
                             capture_output=True, text=True).stdout
    tests = json.loads(listing)["tests"]
    if not tests:
        print("ctest lists no tests in " + build, file=sys.stderr)
        return 1
    unlimited = [test["name"] for test in tests
                 if not any(prop["name"] == "TIMEOUT" and float(prop["value"]) > 0
                            for prop in test.get("properties", []))]
    for name in unlimited:
        print("no time limit: " + name, file=sys.stderr)
    if unlimited:
        return 1
    print("PASS: every test has a time limit")
    return 0


if __name__ == "__main__":
    sys.exit(main())
