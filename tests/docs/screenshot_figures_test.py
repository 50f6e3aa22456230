#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The figures in the README's Primer check pictures are the program's.

`velorn --screenshots` (./dev screenshots) writes beside each Primer check
picture NAME.rows.tsv: the picture's SHA-256, the pair text and the table's
cells as shown. Here the picture must be the one those rows came from, and
every figure must equal what velorn-calc check (and dimer, for the pair)
gives for the same primers under the same default conditions, so a picture
can never show figures the program no longer computes.
Every picture the README shows is there too.
Usage: screenshot_figures_test.py SCREENSHOTS_DIR VELORN_CALC [README]
"""
import hashlib
import pathlib
import re
import subprocess
import sys

# The table's column titles and the check columns they show (bound at the
# pictured annealing temperature).
COLUMNS = {
    "Length": "len",
    "GC %": "gc",
    "Tm °C": "tm",
    "Hairpin ΔG": "hairpin_dg",
    "Hairpin Tm °C": "hairpin_tm",
    "Self-dimer ΔG": "self_any_dg",
    "Self-dimer Tm °C": "self_any_tm",
    "3' self-dimer ΔG": "self_end_dg",
    "3' self-dimer Tm °C": "self_end_tm",
    "3' end stability": "end_stability",
    "Bound %": "bound",
}
NO_STRUCTURE = "—"


def calc(binary, *args, stdin=None):
    done = subprocess.run([binary, *args], input=stdin, capture_output=True, text=True, check=True)
    lines = done.stdout.splitlines()
    header = lines[0].split("\t")
    return [dict(zip(header, line.split("\t"))) for line in lines[1:]]


def check_file(rows_file, binary):
    failures = []
    picture, pair, titles, rows = None, None, None, []
    temp = "37"  # the pictured dG's temperature, when the rows do not name it
    for line in rows_file.read_text(encoding="utf-8").splitlines():
        kind, _, rest = line.partition("\t")
        if kind == "picture":
            picture = rest.split("\t")
        elif kind == "temp":
            temp = rest
        elif kind == "pair":
            pair = rest
        elif kind == "columns":
            titles = rest.split("\t")
        elif kind == "row":
            rows.append(dict(zip(titles, rest.split("\t"))))
    if not picture or not titles or not rows:
        return [f"{rows_file.name}: no picture, columns or rows"]
    png = rows_file.parent / picture[0]
    if hashlib.sha256(png.read_bytes()).hexdigest() != picture[1]:
        failures.append(f"{png.name} is not the picture these rows came from: ./dev screenshots")
    missing = [title for title in COLUMNS if title not in titles]
    if missing:
        failures.append(f"{rows_file.name}: no column {missing}")
    fasta = "".join(f">{row['Name']}\n{row[titles[1]]}\n" for row in rows)
    checked = calc(binary, "check", "--temp", temp, "--anneal", temp, stdin=fasta)
    figures = 0
    for row, want in zip(rows, checked):
        for title, column in COLUMNS.items():
            shown = row.get(title, "")
            expected = want[column] if want[column] != "" else NO_STRUCTURE
            figures += 1
            if shown != expected:
                failures.append(f"{rows_file.name}: {row['Name']} {title}: picture {shown}, "
                                f"velorn-calc check {expected}")
    # With fewer than two rows selected the pair box only asks for two.
    if pair and "Tm difference" in pair:
        names = re.match(r"(.+?) and (.+?) Tm difference: (\S+)", pair)
        by_name = {row["Name"]: row[titles[1]] for row in rows}
        tm = {row["name"]: float(row["tm"]) for row in checked}
        if not names:
            failures.append(f"{rows_file.name}: pair text not understood: {pair}")
        else:
            first, second = names.group(1), names.group(2)
            if abs(abs(tm[first] - tm[second]) - float(names.group(3))) > 0.011:
                failures.append(f"{rows_file.name}: Tm difference {names.group(3)}")
            hetero = re.search(r"Hetero-dimer: ΔG (\S+) kcal/mol, Tm (\S+) °C", pair)
            end = re.search(r"3' hetero-dimer \(3' end of (.+?)\): ΔG (\S+) kcal/mol, Tm (\S+) °C",
                            pair)
            cases = []
            if hetero:
                cases.append(("any", hetero.group(1), hetero.group(2)))
            if end:
                mode = "end1" if end.group(1) == first else "end2"
                cases.append((mode, end.group(2), end.group(3)))
            if len(cases) != 2:
                failures.append(f"{rows_file.name}: pair text without both dimers: {pair}")
            for mode, dg, shown_tm in cases:
                want = calc(binary, "dimer", "--temp", temp, "--mode", mode, by_name[first],
                            by_name[second])[0]
                figures += 2
                if (dg, shown_tm) != (want["dg"], want["tm"]):
                    failures.append(f"{rows_file.name}: {mode} dimer: picture {dg} / {shown_tm}, "
                                    f"velorn-calc dimer {want['dg']} / {want['tm']}")
    return failures, figures


def main():
    shots, binary = pathlib.Path(sys.argv[1]), sys.argv[2]
    files = sorted(shots.glob("*.rows.tsv"))
    if not files:
        print(f"no *.rows.tsv in {shots}: ./dev screenshots {shots}")
        return 1
    failures, figures = [], 0
    if len(sys.argv) > 3:
        readme = pathlib.Path(sys.argv[3])
        for shown in re.findall(r"!\[[^\]]*\]\(docs/screenshots/([^)]+)\)", readme.read_text()):
            if not (shots / shown).is_file():
                failures.append(f"README shows docs/screenshots/{shown}, which is missing")
    for rows_file in files:
        found = check_file(rows_file, binary)
        if isinstance(found, list):
            failures += found
            continue
        failures += found[0]
        figures += found[1]
    for failure in failures:
        print(failure)
    print(f"screenshot figures: {figures} figures in {len(files)} pictures, {len(failures)} differ")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
