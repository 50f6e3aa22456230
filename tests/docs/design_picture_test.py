#!/usr/bin/env python3
"""The Design window's picture and the README's worked example hold.

docs/screenshots/14-design-map.boulder is what Save as Boulder-IO wrote for
the pictured design: its record, run through velorn-calc design, gives the
file byte for byte; the record's template is the FASTA file beside it; every
result tag the README quotes is in the file.
Usage: design_picture_test.py SCREENSHOTS_DIR VELORN_CALC README
"""

import pathlib
import re
import subprocess
import sys

OUTPUT_TAGS = ("PRIMER_WARNING=", "PRIMER_ERROR=", "PRIMER_LEFT_EXPLAIN=",
               "PRIMER_LEFT_NUM_RETURNED=")


def main():
    shots, calc, readme = pathlib.Path(sys.argv[1]), sys.argv[2], pathlib.Path(sys.argv[3])
    saved = (shots / "14-design-map.boulder").read_text()
    lines = saved.splitlines(keepends=True)
    record = []
    for line in lines:
        if line.startswith(OUTPUT_TAGS):
            break
        record.append(line)
    record.append("=\n")
    rerun = subprocess.run([calc, "design"], input="".join(record), capture_output=True,
                           text=True, check=False)
    failures = []
    if rerun.stdout != saved:
        failures.append("velorn-calc design on the saved record does not give the saved file")
    fasta = (shots / "14-design-map.fa").read_text().splitlines()
    bases = "".join(line.strip() for line in fasta[1:])
    if f"SEQUENCE_TEMPLATE={bases}\n" not in record:
        failures.append("the record's template is not 14-design-map.fa's")
    section = readme.read_text().split("## Design primers", 1)[-1].split("\n## ", 1)[0]
    quoted = re.findall(r"`(PRIMER_[A-Z0-9_]+=[^`]+)`", section)
    for tag in quoted:
        if f"{tag}\n" not in saved:
            failures.append(f"README quotes {tag}, which the saved design does not hold")
    if len(quoted) < 3:
        failures.append("README quotes fewer than three result tags")
    for failure in failures:
        print(failure)
    print(f"{len(quoted)} quoted tags checked")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
