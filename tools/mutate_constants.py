#!/usr/bin/env python3
"""Mutation check of the thermodynamic constants.

Changes one constant at a time (a named `constexpr` value or one entry of a
parameter table) in the given sources, rebuilds the test programs, runs them,
restores the source, and reports the mutations no test noticed ("survivors").
A constant is changed by 5 % (0 becomes 0.1), enough to move a printed figure.

    tools/mutate_constants.py [--build build/default] [--filter GTEST_FILTER]
                              [--only SUBSTRING] [FILE...]

FILE defaults to the duplex constants: core/units.h, core/thermo/nn_tables.h
and core/thermo/corrections.h. The build directory must have been configured
(cmake --preset default). Exit status 1 when a mutation survives.
"""

import argparse
import os
import re
import signal
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_FILES = ["core/units.h", "core/thermo/nn_tables.h", "core/thermo/corrections.h"]
# Tested in stages, the cheaper first: most mutations are caught by core_tests,
# which rebuilds in seconds; only a survivor is rebuilt for the command line.
STAGES = [(["core_tests"], "tests/core/core_tests"),
          (["cli_tests", "velorn-calc"], "tests/cli/cli_tests")]
TARGETS = [t for targets, _ in STAGES for t in targets]
NUMBER = re.compile(r"(?<![\w.])-?\d+(?:\.\d*)?(?:[eE][-+]?\d+)?(?![\w.])")
NAMED = re.compile(r"constexpr\s+(?:double|NnStep)\s+(k\w+)\s*=")
TABLE_START = re.compile(r"constexpr\s+std::array<[^>]*>\s+(k\w+)\s*=\s*\{\{")


def candidates(path):
    """(line index, column, literal, label) of every constant in `path`."""
    found = []
    table = None
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for i, line in enumerate(lines):
        code = line.split("//", 1)[0]
        comment = line.split("//", 1)[1].strip() if "//" in line else ""
        start = TABLE_START.search(code)
        if start:
            table = start.group(1)
            continue
        if table:
            if "}};" in code:
                table = None
                continue
            for m in NUMBER.finditer(code):
                found.append((i, m.start(), m.group(0), f"{table} {comment} [{m.group(0)}]"))
            continue
        named = NAMED.search(code)
        if named:
            rest = code[named.end():]
            for m in NUMBER.finditer(rest):
                found.append((i, named.end() + m.start(), m.group(0),
                              f"{named.group(1)} [{m.group(0)}]"))
    return lines, found


def mutated(literal):
    value = float(literal)
    return repr(0.1 if value == 0 else value * 1.05)


def run(command, cwd):
    return subprocess.run(command, cwd=cwd, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("files", nargs="*", default=DEFAULT_FILES)
    parser.add_argument("--build", default="build/default")
    parser.add_argument("--filter", default="*", help="gtest filter for both test programs")
    parser.add_argument("--only", default="", help="mutate only constants whose label has this")
    args = parser.parse_args()
    build = os.path.join(ROOT, args.build)
    # A stopped run still puts the source back (the finally below).
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("stopped"))
    signal.signal(signal.SIGINT, lambda *_: sys.exit("stopped"))
    if run(["cmake", "--build", build, "-j4", "--target"] + TARGETS, ROOT) != 0:
        sys.exit("the unmutated tree does not build")
    survivors, killed, broken = [], 0, 0
    for name in args.files:
        path = os.path.join(ROOT, name)
        lines, found = candidates(path)
        original = "\n".join(lines)
        for i, column, literal, label in found:
            if args.only not in label:
                continue
            changed = list(lines)
            line = changed[i]
            changed[i] = line[:column] + mutated(literal) + line[column + len(literal):]
            started = time.time()
            try:
                with open(path, "w", encoding="utf-8") as f:
                    f.write("\n".join(changed))
                caught, builds = False, True
                for targets, test in STAGES:
                    if run(["cmake", "--build", build, "-j4", "--target"] + targets, ROOT) != 0:
                        builds = False
                        break
                    if run([os.path.join(build, test), "--gtest_brief=1", "--gtest_fail_fast",
                            "--gtest_filter=" + args.filter], build) != 0:
                        caught = True
                        break
                if not builds:
                    broken += 1
                    print(f"BUILD FAILS {name}: {label}", flush=True)
                    continue
            finally:
                with open(path, "w", encoding="utf-8") as f:
                    f.write(original)
            verdict = "killed" if caught else "SURVIVES"
            print(f"{verdict:8} {name}: {label} -> {mutated(literal)} "
                  f"({time.time() - started:.0f} s)", flush=True)
            if caught:
                killed += 1
            else:
                survivors.append(f"{name}: {label}")
    run(["cmake", "--build", build, "-j4", "--target"] + TARGETS, ROOT)
    print(f"\n{killed} killed, {len(survivors)} survived, {broken} did not build")
    for s in survivors:
        print("  survivor:", s)
    sys.exit(1 if survivors else 0)


if __name__ == "__main__":
    main()
