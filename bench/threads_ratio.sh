#!/usr/bin/env bash
# velorn-calc's threads against one thread, in the same run: each case is
# timed with the default --threads (or a given count) and with --threads 1
# in interleaved rounds, best of the rounds, and printed as the ratio of
# one thread's time to the other's (above 1: faster than one thread), with
# a check that both wrote the same bytes.
#   bench/threads_ratio.sh [BUILD_DIR] [ROUNDS]
# Cases: oligo on 10, 1,000, 100,000 and 10,000,000 random 20-mers with the
# default threads (a short run must not lose to one thread); check,
# hairpin and dimer on 2,000 random 60-mers with 8 threads (every core on a
# typical primer set).
set -euo pipefail
build=${1:-build/bench}
rounds=${2:-5}
calc="$build/cli/velorn-calc"
dir=${TMPDIR:-/tmp}/velorn-bench-threads
mkdir -p "$dir"

make_input() {  # NAME COUNT LENGTH PAIRS
  local file=$dir/$1
  [ -s "$file" ] && return 0
  python3 - "$2" "$3" "$4" > "$file" <<'PY'
import random, sys
count, length, pairs = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3] == "1"
random.seed(count * 7 + length)
def seq():
    return "".join(random.choice("ACGT") for _ in range(length))
out = sys.stdout
for _ in range(count):
    out.write(seq() + ("\t" + seq() if pairs else "") + "\n")
PY
}

make_input oligo-10 10 20 0
make_input oligo-1k 1000 20 0
make_input oligo-100k 100000 20 0
make_input oligo-10m 10000000 20 0
make_input primers-2k 2000 60 0
make_input pairs-2k 2000 60 1

# Seconds of wall time for one run, output to /dev/null.
seconds() {  # INPUT ARGS...
  local input=$1
  shift
  local start end
  start=$(date +%s%N)
  "$calc" "$@" < "$input" > /dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}

case_ratio() {  # LABEL INPUT THREADS ARGS...
  local label=$1 input=$dir/$2 threads=$3
  shift 3
  local other=()
  [ -n "$threads" ] && other=(--threads "$threads")
  if ! cmp -s <("$calc" "$@" --threads 1 < "$input") <("$calc" "$@" "${other[@]}" < "$input"); then
    echo "$label: the outputs differ" >&2
    return 1
  fi
  local best_one=0 best_many=0 t r
  for ((r = 0; r < rounds; r++)); do
    t=$(seconds "$input" "$@" --threads 1)
    if [ "$best_one" -eq 0 ] || [ "$t" -lt "$best_one" ]; then best_one=$t; fi
    t=$(seconds "$input" "$@" "${other[@]}")
    if [ "$best_many" -eq 0 ] || [ "$t" -lt "$best_many" ]; then best_many=$t; fi
  done
  awk -v label="$label" -v one="$best_one" -v many="$best_many" -v threads="${threads:-default}" \
    'BEGIN { printf "%-32s --threads 1 %10.1f ms, %-7s %10.1f ms: %5.2fx\n",
             label, one / 1000, threads, many / 1000, one / many }'
}

echo "velorn-calc threads against --threads 1 ($(nproc) cores here, best of $rounds)"
case_ratio "oligo, 10 rows" oligo-10 "" oligo
case_ratio "oligo, 1,000 rows" oligo-1k "" oligo
case_ratio "oligo, 100,000 rows" oligo-100k "" oligo
case_ratio "oligo, 10,000,000 rows" oligo-10m "" oligo
case_ratio "oligo, 10,000,000 rows" oligo-10m 8 oligo
case_ratio "tm, 100,000 rows" oligo-100k "" tm
case_ratio "check, 2,000 60-mers" primers-2k 8 check
case_ratio "hairpin, 2,000 60-mers" primers-2k 8 hairpin
case_ratio "dimer, 2,000 60-mer pairs" pairs-2k 8 dimer
case_ratio "check, 2,000 60-mers" primers-2k "" check
