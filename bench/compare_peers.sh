#!/usr/bin/env bash
# velorn-calc against its peers, interleaved over several rounds so that a
# change of the machine's load hits every tool alike: per round it prints
# each tool's time and the ratio, at the end the medians. Checks that the
# peers agree with velorn-calc on the values they share.
#   bench/compare_peers.sh [BUILD_DIR] [ROUNDS] [OTHER_VELORN_CALC]
# OTHER_VELORN_CALC (an older build, say) is timed beside this one.
#   Oligo:   the same 100,000 random 20-mers; velorn-calc writes every column
#            (CPU time of one thread, and wall time on 8 threads to a file),
#            Biopython's Tm_NN computes the Tm alone, in-process (CPU time);
#            primer3's oligotm is a process per oligo (300 of them).
#   One core: 1,000,000 random 20-mers (the first 100,000 those above)
#            through velorn-calc oligo --threads 1 to /dev/null, the whole
#            process, best of 3 wall times, per row against Tm_NN's per oligo.
#   Long:    100 MB of sequence in FASTA: velorn-calc probe against EMBOSS
#            seqret writing GCG (its checksum), velorn-calc revcomp against
#            EMBOSS revseq; CPU time and peak memory.
#   Stable:  callgrind's instructions per oligo row and per range search,
#            which do not move with the load.
set -euo pipefail
build=${1:-build/bench}
rounds=${2:-5}
other=${3:-}
calc="$build/cli/velorn-calc"
[ -x "$calc" ] || { echo "build velorn-calc first (./dev bench)" >&2; exit 1; }
py=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$py" - "$work" <<'PY'
import random, sys
work = sys.argv[1]
r = random.Random(7)
oligos = ["".join(r.choice("ACGT") for _ in range(20)) for _ in range(100000)]
with open(f"{work}/oligos.txt", "w") as f:
    f.write("\n".join(oligos) + "\n")
with open(f"{work}/many.txt", "w") as f:  # 2,000,000 rows: start-up is noise
    for _ in range(20):
        f.write("\n".join(oligos) + "\n")
with open(f"{work}/few.txt", "w") as f:
    f.write("\n".join(oligos[:300]) + "\n")
with open(f"{work}/degenerate.txt", "w") as f:  # 9 N in each: 262,144 variants
    for s in oligos[:10000]:
        s = list(s)
        for i in r.sample(range(20), 9):
            s[i] = "N"
        f.write("".join(s) + "\n")
line = 60
chunk = "".join(r.choice("ACGT") for _ in range(1 << 20))
with open(f"{work}/million.txt", "w") as f:  # the 100,000 above, then 900,000 more
    f.write("\n".join(oligos) + "\n")
    f.write("\n".join("".join(r.choice("ACGT") for _ in range(20)) for _ in range(900000)) + "\n")
with open(f"{work}/long_lines.txt", "w") as f:  # 33 lines of 60,000 letters
    f.write("\n".join("".join(r.choice("ACGT") for _ in range(60000)) for _ in range(33)) + "\n")
with open(f"{work}/long_line.txt", "w") as f:  # one line of 1,980,000 letters
    f.write("".join(r.choice("ACGT") for _ in range(1980000)) + "\n")
with open(f"{work}/long.fa", "w") as f:
    f.write(">probe\n")
    total = 0
    while total < 100_000_000:
        for i in range(0, len(chunk), line):
            f.write(chunk[i:i + line] + "\n")
        total += len(chunk)
PY

have_bio=0
if "$py" -c "import Bio" 2>/dev/null; then have_bio=1; fi
cat > "$work/bio.py" <<'PY'
import sys, time, warnings
warnings.filterwarnings("ignore")
from Bio.SeqUtils import MeltingTemp as mt
T = mt.make_table(oldtable=mt.DNA_NN1, values={"init": (0, -10.8),
    "init_oneG/C": (0, 0), "init_allA/T": (0, 0), "sym": (0, 0)})
seqs = [l.strip() for l in open(sys.argv[1]) if l.strip()]
start = time.process_time()
out = [mt.Tm_NN(s, nn_table=T, dnac1=125, dnac2=125, Na=50, saltcorr=1) for s in seqs]
elapsed = time.process_time() - start
with open(sys.argv[2], "w") as f:
    f.write("".join(f"{t:.2f}\n" for t in out))
print(f"{elapsed / len(seqs) * 1e9:.1f}")
PY

# CPU seconds (user + system), wall seconds and peak KB of one command.
measure() {
  local out=$1
  shift
  /usr/bin/time -f "%U %S %e %M" -o "$work/time" "$@" > "$out"
  read -r user sys wall kb < "$work/time"
  cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.3f", u + s }')
  echo "$cpu $wall $kb"
}
# Wall seconds of the fastest of three runs of a command, output to /dev/null.
best_wall() {
  local input=$1 best="" start end t
  shift
  for _ in 1 2 3; do
    start=$(date +%s%N)
    "$@" < "$input" > /dev/null
    end=$(date +%s%N)
    t=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", (b - a) / 1e9 }')
    if [ -z "$best" ] || awk -v t="$t" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$t; fi
  done
  echo "$best"
}
ns_per() { awk -v t="$1" -v n="$2" 'BEGIN { printf "%.1f", t / n * 1e9 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", a / b }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Agreement first: the peers' Tm against velorn-calc's melt column.
"$calc" oligo --threads 1 < "$work/oligos.txt" | tail -n +2 | cut -f9 > "$work/velorn.tm"
if [ "$have_bio" = 1 ]; then
  "$py" "$work/bio.py" "$work/oligos.txt" "$work/bio.tm" > /dev/null
  echo "Biopython Tm_NN differs from velorn-calc on $(paste "$work/velorn.tm" "$work/bio.tm" | awk '$1 != $2' | wc -l) of 100000 oligos"
fi
if command -v oligotm > /dev/null; then
  while read -r s; do oligotm -tp 0 -sc 0 -mv 50 -dv 0 -n 0 -d 250 "$s"; done < "$work/few.txt" |
    awk '{ printf "%.2f\n", $1 }' > "$work/primer3.tm"
  echo "primer3 oligotm differs on $(head -300 "$work/velorn.tm" | paste - "$work/primer3.tm" | awk '$1 != $2' | wc -l) of 300 oligos"
fi
rows=2000000
: > "$work/results"
for round in $(seq "$rounds"); do
  read -r v1 _ _ < <(measure /dev/null "$calc" oligo --threads 1 < "$work/many.txt")
  v1ns=$(ns_per "$v1" "$rows")
  line="round $round: velorn-calc oligo ${v1ns} ns/row (1 thread, every column)"
  echo "oligo_ns $v1ns" >> "$work/results"
  if [ "$have_bio" = 1 ]; then
    bio=$("$py" "$work/bio.py" "$work/oligos.txt" "$work/bio.tm")
    line+=", Biopython Tm_NN ${bio} ns: $(ratio "$bio" "$v1ns")x"
    echo "bio_ratio $(ratio "$bio" "$v1ns")" >> "$work/results"
  fi
  one=$(best_wall "$work/million.txt" "$calc" oligo --threads 1)
  onens=$(ns_per "$one" 1000000)
  line+="; one core, 1 M rows to /dev/null: ${one} s, ${onens} ns/row"
  if [ "$have_bio" = 1 ]; then
    line+=", Biopython Tm_NN alone: $(ratio "$bio" "$onens")x"
    echo "one_core_bio_ratio $(ratio "$bio" "$onens")" >> "$work/results"
  fi
  read -r _ w1 _ < <(measure "$work/out1.tsv" "$calc" oligo --threads 1 < "$work/many.txt")
  read -r _ w8 _ < <(measure "$work/out8.tsv" "$calc" oligo --threads 8 < "$work/many.txt")
  cmp -s "$work/out1.tsv" "$work/out8.tsv" || echo "8 threads wrote other bytes than 1" >&2
  line+="; to a file: 1 thread ${w1} s, 8 threads ${w8} s: $(ratio "$w1" "$w8")x"
  echo "threads_ratio $(ratio "$w1" "$w8")" >> "$work/results"
  if [ -n "$other" ]; then
    read -r o1 _ _ < <(measure /dev/null "$other" oligo < "$work/many.txt")
    line+="; other build $(ns_per "$o1" "$rows") ns/row: $(ratio "$o1" "$v1")x"
    echo "oligo_vs_other $(ratio "$o1" "$v1")" >> "$work/results"
  fi
  echo "$line"

  read -r p _ pkb < <(measure /dev/null "$calc" probe "$work/long.fa")
  read -r r _ rkb < <(measure /dev/null "$calc" revcomp "$work/long.fa")
  line="round $round: 100 MB probe ${p} s (${pkb} KB), revcomp ${r} s (${rkb} KB)"
  if command -v seqret > /dev/null; then
    read -r s _ _ < <(measure /dev/null seqret -sequence "fasta::$work/long.fa" -sprotein \
      -osformat gcg -outseq "$work/out.gcg" -auto)
    read -r rv _ _ < <(measure /dev/null revseq -sequence "$work/long.fa" -outseq "$work/out.fa" -auto)
    line+="; seqret ${s} s: $(ratio "$s" "$p")x, revseq ${rv} s: $(ratio "$rv" "$r")x"
    echo "seqret_ratio $(ratio "$s" "$p")" >> "$work/results"
    echo "revseq_ratio $(ratio "$rv" "$r")" >> "$work/results"
  fi
  if [ -n "$other" ]; then
    read -r op _ opkb < <(measure /dev/null "$other" probe "$work/long.fa")
    read -r orv _ orkb < <(measure /dev/null "$other" revcomp "$work/long.fa")
    line+="; other build probe $(ratio "$op" "$p")x (${opkb} KB), revcomp $(ratio "$orv" "$r")x (${orkb} KB)"
    echo "probe_vs_other $(ratio "$op" "$p")" >> "$work/results"
    echo "revcomp_vs_other $(ratio "$orv" "$r")" >> "$work/results"
  fi
  echo "$line"
done

echo "medians over $rounds rounds:"
for key in $(awk '{ print $1 }' "$work/results" | sort -u); do
  echo "  $key $(awk -v k="$key" '$1 == k { print $2 }' "$work/results" | median)"
done

if command -v valgrind > /dev/null; then
  # Instructions per row: a run of N rows less a run of none.
  instructions() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
      awk '/Collected/ { print $NF }'
  }
  : > "$work/empty.txt"
  head -100000 "$work/oligos.txt" > "$work/callgrind.txt"
  base=$(instructions "$calc" oligo --threads 1 < "$work/empty.txt")
  full=$(instructions "$calc" oligo --threads 1 < "$work/callgrind.txt")
  echo "callgrind: $(( (full - base) / 100000 )) instructions per 20-mer row (every column)"
  head -1000 "$work/degenerate.txt" > "$work/callgrind.txt"
  full=$(instructions "$calc" oligo --threads 1 --range < "$work/callgrind.txt")
  echo "callgrind: $(( (full - base) / 1000 )) instructions per row of a 20-mer with 9 N, range given"
  lines=$(instructions "$calc" oligo --threads 1 < "$work/long_lines.txt")
  long=$(instructions "$calc" oligo --threads 1 < "$work/long_line.txt")
  echo "callgrind: $(( (lines - base) / 1980000 )) instructions per letter on lines of 60,000 letters," \
    "$(( (long - base) / 1980000 )) on one line of 1,980,000: $(ratio $(( long - base )) $(( lines - base )))x"
  echo "callgrind: velorn-calc oligo with no input, the start-up: $base instructions"
  seq20=AGCTTGCATGCCTGCAGGTC
  tm=$(instructions "$calc" tm "$seq20")
  if command -v oligotm > /dev/null; then
    peer=$(instructions oligotm -tp 0 -sc 0 -mv 50 -dv 0 -n 0 -d 250 "$seq20")
    echo "callgrind: velorn-calc tm $seq20 $tm instructions, oligotm $peer: $(ratio "$tm" "$peer")x"
  else
    echo "callgrind: velorn-calc tm $seq20 $tm instructions"
  fi
fi
