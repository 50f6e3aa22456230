#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Every test name that ctest lists is one printable line that reads the same
in every build: no control bytes (a CR makes a terminal overwrite the line,
an LF splits it), nothing outside ASCII, no pointer addresses (they change
between builds).
Usage: test_names_test.py BUILD_DIR
"""
import json
import re
import subprocess
import sys

POINTER = re.compile(r"0x[0-9a-fA-F]{6,}|pointing to")


def main():
    listed = subprocess.run(["ctest", "--test-dir", sys.argv[1], "--show-only=json-v1"],
                            capture_output=True, check=True)
    names = [test["name"] for test in json.loads(listed.stdout)["tests"]]
    if not names:
        print("ctest listed no test")
        return 1
    bad = [name for name in names
           if any(not 0x20 <= ord(c) <= 0x7E for c in name) or POINTER.search(name)]
    for name in bad:
        print("not a stable, printable test name:", ascii(name)[:200])
    print(f"test names: {len(names)} listed, {len(bad)} unprintable or unstable")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
