#!/usr/bin/env bash
# velorn-calc as scripts run it, each figure beside its reference in the same
# run:
#   start-up:  `velorn-calc tm SEQ` against `oligotm SEQ`, a process per
#              oligo: callgrind instructions of the whole process, and the
#              wall time of 300 calls each, in turn over 3 rounds (median);
#   tm rows:   callgrind instructions per 25-mer row of `tm --threads 1`
#              (100,000 rows less a run of none), beside an oligo 20-mer row
#              (the goal: at most 700); and the wall time a row of 1,000,000
#              25-mers through `tm --threads 1` to /dev/null (best of 3),
#              beside the oligo rows' below;
#   one core:  1,000,000 random 20-mers through `oligo --threads 1` to
#              /dev/null (the whole process, best of 3), per row against
#              Biopython's Tm_NN alone per oligo (100,000 of the same);
#   long line: `oligo` per letter on one line of 1,980,000 letters against
#              33 lines of 60,000 (callgrind, and best-of-3 wall times);
#   then three runs of `oligo` by default (every core) with peak memory.
#   bench/cli_throughput.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build/bench}
calc="$build/cli/velorn-calc"
# Debian's Python, where python3-biopython is.
py=/usr/bin/python3
[ -x "$py" ] || py=python3
[ -x "$calc" ] || { echo "build velorn-calc first (./dev bench)" >&2; exit 1; }
# The inputs are made afresh in a folder of this run's own, removed at the end.
work=$(mktemp -d "${TMPDIR:-/tmp}/velorn-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
python3 - "$work" <<'PY'
import random, sys
work = sys.argv[1]
random.seed(42)
def oligo(n):
    return "".join(random.choice("ACGT") for _ in range(n))
million = [oligo(20) for _ in range(1000000)]
with open(f"{work}/oligos.txt", "w") as f:
    f.write("\n".join(million) + "\n")
with open(f"{work}/first.txt", "w") as f:  # the first 100,000 of them
    f.write("\n".join(million[:100000]) + "\n")
tm25 = [oligo(25) for _ in range(1000000)]
with open(f"{work}/tm25.txt", "w") as f:  # the first 100,000 of them
    f.write("\n".join(tm25[:100000]) + "\n")
with open(f"{work}/tm25_million.txt", "w") as f:
    f.write("\n".join(tm25) + "\n")
with open(f"{work}/long_lines.txt", "w") as f:
    f.write("\n".join(oligo(60000) for _ in range(33)) + "\n")
with open(f"{work}/long_line.txt", "w") as f:
    f.write(oligo(1980000) + "\n")
PY
: > "$work/empty.txt"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
now() { date +%s%N; }
# Wall nanoseconds of the fastest of three runs of a command on an input.
best_wall() {
  local input=$1 best="" start t
  shift
  for _ in 1 2 3; do
    start=$(now)
    "$@" < "$input" > /dev/null
    t=$(( $(now) - start ))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  echo "$best"
}
have_callgrind=0
command -v valgrind > /dev/null && have_callgrind=1
instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    awk '/Collected/ { print $NF }'
}
echo "cli_throughput: load average $(cut -d' ' -f1-3 /proc/loadavg)"

seq20=AGCTTGCATGCCTGCAGGTC
if command -v oligotm > /dev/null; then
  if [ "$have_callgrind" = 1 ]; then
    own=$(instructions "$calc" tm "$seq20")
    peer=$(instructions oligotm "$seq20")
    echo "start-up, callgrind: velorn-calc tm $seq20 $own instructions, oligotm $peer: $(ratio "$own" "$peer")x"
  fi
  : > "$work/calls"
  for round in 1 2 3; do
    start=$(now)
    for _ in $(seq 300); do "$calc" tm "$seq20" > /dev/null; done
    own=$(( $(now) - start ))
    start=$(now)
    for _ in $(seq 300); do oligotm "$seq20" > /dev/null; done
    peer=$(( $(now) - start ))
    echo "$(ratio "$own" "$peer") $own $peer" >> "$work/calls"
  done
  r=$(cut -d' ' -f1 "$work/calls" | median)
  own=$(cut -d' ' -f2 "$work/calls" | median)
  peer=$(cut -d' ' -f3 "$work/calls" | median)
  echo "start-up, wall: $(awk -v t="$own" 'BEGIN { printf "%.0f", t / 300 / 1000 }') us a call," \
    "oligotm $(awk -v t="$peer" 'BEGIN { printf "%.0f", t / 300 / 1000 }') us: ${r}x (median of 3 rounds of 300 calls)"
else
  echo "start-up: oligotm not installed (Debian package primer3), not compared"
fi

if [ "$have_callgrind" = 1 ]; then
  base=$(instructions "$calc" tm --threads 1 < "$work/empty.txt")
  rows=$(instructions "$calc" tm --threads 1 < "$work/tm25.txt")
  tm=$(( (rows - base) / 100000 ))
  base=$(instructions "$calc" oligo --threads 1 < "$work/empty.txt")
  rows=$(instructions "$calc" oligo --threads 1 < "$work/first.txt")
  oligo=$(( (rows - base) / 100000 ))
  echo "tm rows, callgrind: $tm instructions per 25-mer row (goal: at most 700), oligo $oligo per 20-mer row: $(ratio "$tm" "$oligo")x"
fi
tm_wall=$(best_wall "$work/tm25_million.txt" "$calc" tm --threads 1)
echo "tm rows, wall: tm --threads 1, 1,000,000 25-mers to /dev/null, best of 3:" \
  "$(awk -v t="$tm_wall" 'BEGIN { printf "%.3f s, %.1f ns per row", t / 1e9, t / 1e6 }')"

one=$(best_wall "$work/oligos.txt" "$calc" oligo --threads 1)
line="one core: oligo --threads 1, 1,000,000 20-mers to /dev/null, best of 3:"
line+=" $(awk -v t="$one" 'BEGIN { printf "%.3f s, %.1f ns per row", t / 1e9, t / 1e6 }')"
if "$py" -c "import Bio" 2> /dev/null; then
  # The Breslauer table as the Oligo page uses it; the Tm alone, in-process.
  bio=$("$py" - "$work/first.txt" <<'PY'
import sys, time, warnings
warnings.filterwarnings("ignore")
from Bio.SeqUtils import MeltingTemp as mt
T = mt.make_table(oldtable=mt.DNA_NN1, values={"init": (0, -10.8),
    "init_oneG/C": (0, 0), "init_allA/T": (0, 0), "sym": (0, 0)})
seqs = [l.strip() for l in open(sys.argv[1]) if l.strip()]
start = time.process_time()
out = [mt.Tm_NN(s, nn_table=T, dnac1=125, dnac2=125, Na=50, saltcorr=1) for s in seqs]
print(f"{(time.process_time() - start) / len(seqs) * 1e9:.1f}")
PY
)
  line+="; Biopython Tm_NN alone $bio ns per oligo: $(ratio "$bio" "$(awk -v t="$one" 'BEGIN { print t / 1e6 }')")x"
else
  line+="; Biopython not installed (python3-biopython), not compared"
fi
echo "$line"

if [ "$have_callgrind" = 1 ]; then
  base=$(instructions "$calc" oligo --threads 1 < "$work/empty.txt")
  lines=$(instructions "$calc" oligo --threads 1 < "$work/long_lines.txt")
  long=$(instructions "$calc" oligo --threads 1 < "$work/long_line.txt")
  echo "long line, callgrind: $(awk -v n=$(( lines - base )) 'BEGIN { printf "%.1f", n / 1980000 }') instructions" \
    "a letter on lines of 60,000 letters, $(awk -v n=$(( long - base )) 'BEGIN { printf "%.1f", n / 1980000 }')" \
    "on one line of 1,980,000: $(ratio $(( long - base )) $(( lines - base )))x"
fi
short=$(best_wall "$work/long_lines.txt" "$calc" oligo --threads 1)
long=$(best_wall "$work/long_line.txt" "$calc" oligo --threads 1)
echo "long line, wall (best of 3): 33 lines of 60,000 letters $(( short / 1000 )) us," \
  "one line of 1,980,000 $(( long / 1000 )) us: $(ratio "$long" "$short")x"

echo "default threads: oligo, 1,000,000 20-mers to /dev/null"
for run in 1 2 3; do
  /usr/bin/time -f "run $run: %e s wall, %M KB peak memory" "$calc" oligo < "$work/oligos.txt" > /dev/null
done
