#!/usr/bin/env python3
"""Agreement of velorn-calc hairpin/dimer with primer3's ntthal on random cases.

    bench/structure_agreement.py VELORN_CALC [--cases 1000000] [--kind hairpin|any|end1|end2]
                                 [--jobs 4] [--seed 1] [--show 20]

Random sequences of 8-60 bases, half of them built to fold or pair (stems
around loops, partial complements with edits, self-dimers), under three sets
of conditions. ntthal reads Debian's parameter files with the entries the
papers give otherwise (the three internal-mismatch enthalpies, the tetraloop
entropies in cal/(K mol); see tools/make_structure_tables.py), so both sides
compute one model and every difference is a difference of the search. Prints
the share equal to two decimals and the differing cases.
"""
import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

CONDITIONS = [  # mv dv dntp dna temp
    (50, 1.5, 0.6, 50, 37),
    (20, 10, 0, 250, 25),
    (100, 3, 0.8, 1000, 60),
]
BASES = "ACGT"


def revcomp(s):
    return s[::-1].translate(str.maketrans("ACGT", "TGCA"))


def mutate(rng, s, edits):
    s = list(s)
    for _ in range(edits):
        if len(s) <= 4:
            break
        at = rng.randrange(len(s))
        kind = rng.randrange(5)
        if kind == 0:
            s.insert(at, rng.choice(BASES))
        elif kind == 1:
            del s[at]
        else:
            s[at] = rng.choice(BASES)
    return "".join(s)


def rand(rng, n):
    return "".join(rng.choice(BASES) for _ in range(n))


def fit(rng, s):
    s = s[:60]
    return s + rand(rng, 8 - len(s)) if len(s) < 8 else s


def hairpin(rng):
    if rng.randrange(10) < 3:
        return rand(rng, rng.randint(8, 60))
    stem = rand(rng, rng.randint(3, 12))
    s = rand(rng, rng.randint(0, 10)) + stem + rand(rng, rng.randint(3, 14)) + revcomp(stem)
    return fit(rng, mutate(rng, s + rand(rng, rng.randint(0, 10)), rng.randint(0, 3)))


def dimer(rng):
    kind = rng.randrange(20)
    if kind < 5:
        return rand(rng, rng.randint(8, 60)), rand(rng, rng.randint(8, 60))
    if kind < 9:
        s = rand(rng, rng.randint(8, 40))
        return s, s
    if kind < 11:
        half = rand(rng, rng.randint(4, 15))
        s = fit(rng, rand(rng, rng.randint(0, 6)) + half + revcomp(half) + rand(rng, rng.randint(0, 6)))
        return s, s
    core = rand(rng, rng.randint(4, 25))
    return (fit(rng, rand(rng, rng.randint(0, 15)) + core + rand(rng, rng.randint(0, 15))),
            fit(rng, rand(rng, rng.randint(0, 15)) + mutate(rng, revcomp(core), rng.randint(0, 3)) +
                rand(rng, rng.randint(0, 15))))


def paper_parameters(folder):
    for name in os.listdir("/etc/primer3_config"):
        path = os.path.join("/etc/primer3_config", name)
        if os.path.isfile(path):
            shutil.copy(path, folder)
    lines = open(os.path.join(folder, "stackmm.dh")).read().split("\n")
    for stack, value in (("TAAA", "4700"), ("ACTC", "0"), ("CTCA", "0")):
        a, b, c, d = (BASES.index(x) for x in stack)
        lines[((a * 4 + b) * 4 + c) * 4 + d] = value
    open(os.path.join(folder, "stackmm.dh"), "w").write("\n".join(lines))
    rows = [line.split() for line in open(os.path.join(folder, "tetraloop.ds")) if line.strip()]
    with open(os.path.join(folder, "tetraloop.ds"), "w") as out:
        for loop, s in rows:
            out.write(f"{loop}\t{float(s) / 1000:g}\n")
    return folder + "/"


def ntthal(path, kind, cond, lines):
    mv, dv, dntp, dna, t = cond
    args = ["ntthal", "-path", path, "-i", "-a", "HAIRPIN" if kind == "hairpin" else kind.upper(),
            "-mv", str(mv), "-dv", str(dv), "-n", str(dntp), "-d", str(dna), "-t", str(t)]
    text = "".join(line + "\n" for line in lines)
    quiet = subprocess.run(args + ["-r"], input=text, capture_output=True, text=True).stdout.split()
    full = subprocess.run(args, input=text, capture_output=True, text=True).stdout
    found = iter(re.findall(r"dG = (\S+)\s+t = (\S+)", full))
    values = []
    for tm in quiet:
        if float(tm) == 0.0:
            values.append(None)
        else:
            dg, tm2 = next(found)
            values.append((float(dg) / 1000, float(tm2)))
    return values


def ours(calc, kind, cond, lines):
    mv, dv, dntp, dna, t = cond
    args = [calc, "hairpin" if kind == "hairpin" else "dimer", "--format", "tsv", "--threads", "1",
            "--mv", str(mv), "--dv", str(dv), "--dntp", str(dntp), "--dna", str(dna), "--temp", str(t)]
    if kind != "hairpin":
        args += ["--mode", kind]
    text = "".join(line.replace(",", "\t") + "\n" for line in lines)
    out = subprocess.run(args, input=text, capture_output=True, text=True, check=True).stdout
    values = []
    column = 2 if kind == "hairpin" else 3
    for row in out.split("\n")[1:]:
        if not row:
            continue
        f = row.split("\t")
        values.append((float(f[column]), float(f[column + 1])) if f[column] else None)
    return values


def equal(a, b):
    if a is None or b is None:
        return a is None and b is None
    return max(abs(a[0] - b[0]), abs(a[1] - b[1])) < 0.0101


def main():
    p = argparse.ArgumentParser()
    p.add_argument("calc")
    p.add_argument("--cases", type=int, default=100000)
    p.add_argument("--kind", default="hairpin", choices=["hairpin", "any", "end1", "end2"])
    p.add_argument("--jobs", type=int, default=4)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--show", type=int, default=20)
    a = p.parse_args()
    if not shutil.which("ntthal"):
        sys.exit("ntthal (primer3) is not installed")
    chunk = 5000
    with tempfile.TemporaryDirectory() as folder:
        path = paper_parameters(folder)

        def run(index):
            rng = random.Random(a.seed * 1000003 + index)
            cond = CONDITIONS[index % len(CONDITIONS)]
            n = min(chunk, a.cases - index * chunk)
            lines = [hairpin(rng) if a.kind == "hairpin" else ",".join(dimer(rng)) for _ in range(n)]
            theirs = ntthal(path, a.kind, cond, lines)
            mine = ours(a.calc, a.kind, cond, lines)
            assert len(theirs) == len(mine) == n
            return [(line, cond, t, m) for line, t, m in zip(lines, theirs, mine) if not equal(t, m)]

        chunks = (a.cases + chunk - 1) // chunk
        with ThreadPoolExecutor(a.jobs) as pool:
            differing = [d for part in pool.map(run, range(chunks)) for d in part]
    share = 100.0 * (a.cases - len(differing)) / a.cases
    print(f"{a.kind}: {a.cases} cases, {a.cases - len(differing)} equal to two decimals ({share:.4f} %),"
          f" {len(differing)} differ")
    for line, cond, t, m in differing[: a.show]:
        print(f"  {line}  mv dv dntp dna temp {cond}: ntthal {t}  ours {m}")


if __name__ == "__main__":
    main()
