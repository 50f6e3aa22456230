#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Every Qt connection in the sources names a context object.

QObject::connect(sender, &Sender::signal, functor) without a receiver keeps
calling the functor after whatever it captured has gone. The build defines
QT_NO_CONTEXTLESS_CONNECT, which Qt 6.7 and later enforce; Debian 12's Qt 6.4
does not, so this reads the sources for the three-argument form instead.
Usage: contextless_connect_test.py SOURCE_DIR
"""
import pathlib
import re
import sys

ROOTS = ["ui", "dialogs", "io", "speller", "cli", "core", "tests", "bench"]
CALL = re.compile(r"(?<![\w.>:])(?:QObject::)?connect\s*\(")


def arguments(text, start):
    """The top-level arguments of the call whose '(' is at text[start - 1]."""
    depth, args, current, i = 0, [], [], start
    while i < len(text):
        c = text[i]
        if c in "\"'":
            end = i + 1
            while end < len(text) and text[end] != c:
                end += 2 if text[end] == "\\" else 1
            current.append(text[i:end + 1])
            i = end + 1
            continue
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                args.append("".join(current).strip())
                return args
            depth -= 1
        elif c == "," and depth == 0:
            args.append("".join(current).strip())
            current = []
            i += 1
            continue
        current.append(c)
        i += 1
    return args


def main():
    root = pathlib.Path(sys.argv[1])
    found, calls = [], 0
    for part in ROOTS:
        for path in sorted((root / part).rglob("*")):
            if path.suffix not in (".cpp", ".h") or "build" in path.relative_to(root).parts[:1]:
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for match in CALL.finditer(text):
                args = arguments(text, match.end())
                calls += 1
                if len(args) == 3 and args[1].startswith("&"):
                    line = text.count("\n", 0, match.start()) + 1
                    first = ", ".join(args).splitlines()[0]
                    found.append(f"{path.relative_to(root)}:{line}: connect({first}")
    for item in found:
        print("no context object:", item)
    if calls == 0:
        print("no connect() call found: the scan is broken")
        return 1
    print(f"contextless connect: {calls} calls read, {len(found)} without a context object")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
