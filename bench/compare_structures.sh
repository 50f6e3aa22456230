#!/usr/bin/env bash
# Times the hairpin of random 30-mers, the dimer (any) of pairs of random
# 25-mers and of a 25-mer against a random 10,000-base template through
# Velorn's structure search (bench/structure_batch) and primer3's `ntthal -i`,
# each in one process on the same input, checks that dG and Tm agree to two
# decimals (ntthal reads Debian's parameter files; where those differ from the
# papers a few cases differ), and prints the cost per structure and the ratio.
# The two run in turn RUNS times (default 3); the figures are the medians of
# the runs and of the pairs' ratios (a shared machine's speed drifts), with the
# lowest and highest ratio and the load average before the runs.
#   [RUNS=N] bench/compare_structures.sh [BUILD_DIR] [COUNT]
set -euo pipefail
build=${1:-build/bench}
count=${2:-2000}
batch="$build/bench/structure_batch"
[ -x "$batch" ] || { echo "build the benchmarks first (./dev bench)" >&2; exit 1; }
command -v ntthal >/dev/null || { echo "primer3's ntthal is not installed (apt-get install primer3)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
conditions=(-mv 50 -dv 1.5 -n 0.6 -d 50 -t 37)

python3 - "$count" "$work" <<'PY'
import random, sys
n, work = int(sys.argv[1]), sys.argv[2]
random.seed(11)
seq = lambda k: "".join(random.choice("ACGT") for _ in range(k))
open(f"{work}/HAIRPIN.txt", "w").write("".join(seq(30) + "\n" for _ in range(n)))
open(f"{work}/ANY.txt", "w").write("".join(seq(25) + "," + seq(25) + "\n" for _ in range(n)))
open(f"{work}/TEMPLATE.txt", "w").write("".join(seq(25) + "," + seq(10000) + "\n" for _ in range(max(1, n // 200))))
PY

runs=${RUNS:-3}
now() { date +%s.%N; }
echo "load average before the runs: $(cut -d' ' -f1-3 /proc/loadavg)"
for kind in HAIRPIN ANY TEMPLATE; do
  input="$work/$kind.txt"
  mode=$kind
  [ "$kind" = TEMPLATE ] && mode=ANY
  times=()
  for ((run = 0; run < runs; ++run)); do
    start=$(now)
    "$batch" -a "$mode" "${conditions[@]}" < "$input" > "$work/ours.txt"
    mid=$(now)
    ntthal -i -a "$mode" "${conditions[@]}" < "$input" > "$work/theirs.txt" 2>/dev/null
    end=$(now)
    times+=("$start,$mid,$end")
  done
  ntthal -i -r -a "$mode" "${conditions[@]}" < "$input" > "$work/theirs_tm.txt" 2>/dev/null
  python3 - "$work" "$kind" "$(wc -l < "$input")" "${times[@]}" <<'PY'
import re, statistics, sys
work, mode, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
runs = [tuple(map(float, t.split(","))) for t in sys.argv[4:]]
full = [(float(a) / 1000, float(b)) for a, b in
        re.findall(r"dG = (\S+)\s+t = (\S+)", open(f"{work}/theirs.txt").read())]
it = iter(full)
theirs = [None if float(t) == 0 else next(it) for t in open(f"{work}/theirs_tm.txt").read().split()]
ours = [None if l.strip() == "none" else (float(l.split()[2]) / 1000, float(l.split()[3]))
        for l in open(f"{work}/ours.txt") if l.strip()]
same = sum(1 for a, b in zip(theirs, ours)
           if (a is None and b is None) or (a and b and round(a[0], 2) == round(b[0], 2)
                                             and round(a[1], 2) == round(b[1], 2)))
ours_us = statistics.median((mid - start) / n * 1e6 for start, mid, end in runs)
theirs_us = statistics.median((end - mid) / n * 1e6 for start, mid, end in runs)
ratios = [(end - mid) / (mid - start) for start, mid, end in runs]
label = {"HAIRPIN": "hairpin of a 30-mer", "ANY": "dimer (any) of two 25-mers",
         "TEMPLATE": "dimer of a 25-mer and a 10,000-base template"}[mode]
print(f"{label}: velorn {ours_us:.1f} us, ntthal -i {theirs_us:.1f} us per structure, "
      f"ratio {statistics.median(ratios):.1f}x ({min(ratios):.1f}-{max(ratios):.1f}x over "
      f"{len(runs)} runs); dG and Tm equal to two decimals on {same}/{n}")
PY
done
