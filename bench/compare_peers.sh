#!/usr/bin/env bash
# Times the same random 20-mers through velorn-calc, primer3's oligotm and
# Biopython's Tm_NN (where installed), checks that the Tm agree to two
# decimals, and prints the cost per oligo and the ratios.
#   bench/compare_peers.sh [BUILD_DIR] [COUNT]
set -euo pipefail
build=${1:-build/bench}
count=${2:-300}
calc="$build/cli/velorn-calc"
[ -x "$calc" ] || { echo "build velorn-calc first (./dev bench)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$count" > "$work/oligos.txt" <<'PY'
import random, sys
random.seed(7)
for _ in range(int(sys.argv[1])):
    print("".join(random.choice("ACGT") for _ in range(20)))
PY

now() { date +%s.%N; }
per_oligo_us() { python3 -c "print(f'{($2 - $1) / $3 * 1e6:.2f}')" ; }

"$calc" oligo --salt 50 --primer 250 < "$work/oligos.txt" | tail -n +2 | cut -f9 > "$work/velorn.txt"
# Enough copies of the same oligos that the process start-up does not count.
copies=$(( (200000 + count - 1) / count ))
for _ in $(seq "$copies"); do cat "$work/oligos.txt"; done > "$work/many.txt"
start=$(now)
"$calc" oligo --salt 50 --primer 250 < "$work/many.txt" > /dev/null
end=$(now)
velorn_us=$(per_oligo_us "$start" "$end" "$(( copies * count ))")
echo "velorn-calc      ${velorn_us} us/oligo (every column, $(( copies * count )) oligos in one process)"

if command -v oligotm >/dev/null; then
  start=$(now)
  while read -r s; do
    oligotm -tp 0 -sc 0 -mv 50 -dv 0 -n 0 -d 250 "$s"
  done < "$work/oligos.txt" | awk '{printf "%.2f\n", $1}' > "$work/primer3.txt"
  end=$(now)
  p3_us=$(per_oligo_us "$start" "$end" "$count")
  diffs=$(paste "$work/velorn.txt" "$work/primer3.txt" | awk '$1 != $2' | wc -l)
  echo "primer3 oligotm  ${p3_us} us/oligo (a process each)  ratio $(python3 -c "print(f'{$p3_us / $velorn_us:.0f}')")x, differing Tm: $diffs"
else
  echo "primer3 oligotm  not installed (apt-get install primer3)"
fi

if /usr/bin/python3 -c "import Bio" 2>/dev/null; then
  /usr/bin/python3 - "$work/oligos.txt" > "$work/bio.txt" 2> "$work/bio.time" <<'PY'
import sys, time, warnings
warnings.filterwarnings("ignore")
from Bio.SeqUtils import MeltingTemp as mt
T = mt.make_table(oldtable=mt.DNA_NN1, values={"init": (0, -10.8),
    "init_oneG/C": (0, 0), "init_allA/T": (0, 0), "sym": (0, 0)})
seqs = [l.strip() for l in open(sys.argv[1]) if l.strip()]
start = time.perf_counter()
out = [mt.Tm_NN(s, nn_table=T, dnac1=125, dnac2=125, Na=50, saltcorr=1) for s in seqs]
elapsed = time.perf_counter() - start
for t in out:
    print(f"{t:.2f}")
print(f"{elapsed / len(seqs) * 1e6:.2f}", file=sys.stderr)
PY
  bio_us=$(cat "$work/bio.time")
  diffs=$(paste "$work/velorn.txt" "$work/bio.txt" | awk '$1 != $2' | wc -l)
  echo "Biopython Tm_NN  ${bio_us} us/oligo (in-process, Tm only)  ratio $(python3 -c "print(f'{$bio_us / $velorn_us:.0f}')")x, differing Tm: $diffs"
else
  echo "Biopython        not installed (apt-get install python3-biopython)"
fi

# In-process figures of velorn's own routines for the same comparison.
if [ -x "$build/bench/bench_core" ]; then
  "$build/bench/bench_core" --benchmark_filter=NearestNeighbourTm20 2>/dev/null | grep BM_ || true
fi
