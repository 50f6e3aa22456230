#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Fails when a lower room includes a higher one.

The rooms and what each may include (beside the standard library and its
own files):
  core      nothing else, no Qt
  io        core, no Qt
  speller   core, no Qt
  cli       anything but ui and dialogs (no window in the console tool)
  python    anything but ui and dialogs (the module runs without a window)
  dialogs   anything but cli and python
  ui        anything but cli and python

Every #include line of every C++ file under the rooms is read; a quoted
include that does not start with a room is taken relative to its file.
Usage: check_layers.py SOURCE_ROOT, or check_layers.py --self-test.
"""
import os
import re
import sys
import tempfile

ROOMS = ("core", "io", "speller", "cli", "python", "dialogs", "ui")
# The rooms each room may not include; "Qt" stands for any Qt header.
FORBIDDEN = {
    "core": {"io", "speller", "cli", "python", "dialogs", "ui", "Qt"},
    "io": {"speller", "cli", "python", "dialogs", "ui", "Qt"},
    "speller": {"io", "cli", "python", "dialogs", "ui", "Qt"},
    "cli": {"ui", "dialogs"},
    "python": {"ui", "dialogs"},
    "dialogs": {"cli", "python"},
    "ui": {"cli", "python"},
}
SOURCE = re.compile(r"\.(h|hh|hpp|c|cc|cpp|cxx|inc)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
# <QString>, <QtCore/QObject>, <QtWidgets> and the like.
QT = re.compile(r"^(Q[A-Z]\w*|Qt\w*(/.*)?)$")


def room_of(path):
    first = path.replace("\\", "/").split("/", 1)[0]
    return first if first in ROOMS else None


def target_of(source_rel, delimiter, name):
    """The room an include reaches, "Qt", or None (standard or own)."""
    if delimiter == "<":
        if QT.match(name):
            return "Qt"
        return room_of(name)
    room = room_of(name)
    if room and "/" in name:
        return room
    # Relative to the including file (e.g. "../ui/fields.h", "fields.h").
    resolved = os.path.normpath(os.path.join(os.path.dirname(source_rel), name))
    return room_of(resolved)


def violations(root):
    found = []
    for room in ROOMS:
        base = os.path.join(root, room)
        for folder, dirs, files in os.walk(base):
            dirs[:] = sorted(d for d in dirs if not d.startswith("."))
            for file in sorted(files):
                if not SOURCE.search(file):
                    continue
                path = os.path.join(folder, file)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = target_of(rel, m.group(1), m.group(2))
                        if target in FORBIDDEN[room]:
                            what = "a Qt header" if target == "Qt" else f"the {target} room"
                            found.append(
                                f"{rel}:{number}: {line.strip()}: {room} may not include {what}")
    return found


def self_test():
    """The checker catches each kind of plant and passes a clean tree."""
    files = {
        "core/good.h": '#include <string>\n#include "core/iupac.h"\n',
        "core/bad_ui.cpp": '#include "ui/fields.h"\n',
        "core/thermo/bad_qt.h": "#include <QString>\n",
        "core/thermo/bad_relative.cpp": '#include "../../io/text_file.h"\n',
        "io/bad_speller.cpp": '  #  include "speller/speller.h"\n',
        "io/bad_qt.cpp": "#include <QtCore/QObject>\n",
        "speller/good.cpp": '#include "core/x.h"\n#include "speller.h"\n',
        "cli/bad_dialogs.cpp": '#include "dialogs/u_info.h"\n',
        "cli/good.cpp": '#include "io/text_file.h"\n#include <CLI/CLI.hpp>\n',
        "ui/good.cpp": '#include "dialogs/u_info.h"\n#include <QWidget>\n',
        "ui/bad_cli.cpp": '#include "cli/commands.h"\n',
        "core/notes.txt": '#include "ui/fields.h"\n',
    }
    expected = {
        "core/bad_ui.cpp", "core/thermo/bad_qt.h", "core/thermo/bad_relative.cpp",
        "io/bad_speller.cpp", "io/bad_qt.cpp", "cli/bad_dialogs.cpp", "ui/bad_cli.cpp",
    }
    with tempfile.TemporaryDirectory() as root:
        for rel, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w", encoding="utf-8") as f:
                f.write(text)
        found = violations(root)
    flagged = {v.split(":", 1)[0] for v in found}
    if flagged != expected or len(found) != len(expected):
        print("self-test: expected", sorted(expected), "got", found)
        return 1
    print("self-test: %d plants caught, clean files passed" % len(found))
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) != 2:
        print(__doc__)
        return 2
    found = violations(argv[1])
    for v in found:
        print(v)
    if found:
        print(f"{len(found)} include(s) against the layering (see tests/layering/check_layers.py)")
        return 1
    print("layering: every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
