#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""velorn.tm against Biopython's Tm_NN in one run, on the same 25-mers.

    PYTHONPATH=build/bench/python bench/bench_python.py [COUNT] [ROUNDS]

Biopython: Tm_NN(seq, nn_table=DNA_NN3, Na=50, Mg=1.5, dNTPs=0.6,
dnac1=25, dnac2=25, saltcorr=5), the same model and conditions as
velorn.tm's defaults (SantaLucia 1998, 50 nM strands), called in a loop.
velorn: the whole list in one call (every core, and threads=1), and one
sequence per call in the same loop. Rounds are interleaved so that a change
of the machine's load hits both alike; each figure is the best round. Also
prints how many Tm agree to the two decimals velorn-calc prints.
"""
import random
import sys
import time

from Bio.SeqUtils import MeltingTemp as mt

import velorn


def best(rounds, run):
    times = []
    for _ in range(rounds):
        started = time.perf_counter()
        run()
        times.append(time.perf_counter() - started)
    return min(times)


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 100_000
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    rng = random.Random(25)
    seqs = ["".join(rng.choice("ACGT") for _ in range(25)) for _ in range(count)]

    def biopython():
        return [mt.Tm_NN(s, nn_table=mt.DNA_NN3, Na=50, Mg=1.5, dNTPs=0.6, dnac1=25, dnac2=25,
                         saltcorr=5) for s in seqs]

    def one_per_call():
        tm = velorn.tm
        return [tm(s) for s in seqs]

    ours = velorn.tm(seqs)
    theirs = biopython()
    same = sum(velorn.format_fixed(a) == velorn.format_fixed(b) for a, b in zip(ours, theirs))
    print(f"{count} random 25-mers; Tm equal to two decimals: {same} of {count}")

    timings = {"bio": [], "list": [], "list1": [], "one": []}
    for _ in range(rounds):
        timings["bio"].append(best(1, biopython))
        timings["list"].append(best(1, lambda: velorn.tm(seqs)))
        timings["list1"].append(best(1, lambda: velorn.tm(seqs, threads=1)))
        timings["one"].append(best(1, one_per_call))
    bio, whole, whole1, one = (min(timings[k]) for k in ("bio", "list", "list1", "one"))
    per = lambda t: f"{t / count * 1e9:8.0f} ns per sequence"  # noqa: E731
    print(f"Biopython Tm_NN loop          {bio:8.3f} s {per(bio)}")
    print(f"velorn.tm(list)               {whole:8.3f} s {per(whole)}  {bio / whole:6.0f}x  (goal 100x)")
    print(f"velorn.tm(list, threads=1)    {whole1:8.3f} s {per(whole1)}  {bio / whole1:6.0f}x")
    print(f"velorn.tm(seq) loop           {one:8.3f} s {per(one)}  {bio / one:6.0f}x  (goal 20x)")
    return 0 if bio / whole >= 100 and bio / one >= 20 else 1


if __name__ == "__main__":
    sys.exit(main())
