#!/usr/bin/env bash
# velorn-calc oligo on a million random 20-mers from a file to /dev/null,
# every column, as a user would run it: by default, then on one thread (the
# one-core figure: the fastest of three runs of the whole process).
#   bench/cli_throughput.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build/bench}
calc="$build/cli/velorn-calc"
[ -x "$calc" ] || { echo "build velorn-calc first (./dev bench)" >&2; exit 1; }
# The input is made afresh in a folder of this run's own, removed at the end.
work=$(mktemp -d "${TMPDIR:-/tmp}/velorn-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
input=$work/oligos.txt
python3 - > "$input" <<'PY'
import random
random.seed(42)
rows = ("".join(random.choice("ACGT") for _ in range(20)) for _ in range(1000000))
print("\n".join(rows))
PY
echo "cli_throughput: velorn-calc oligo, 1,000,000 random 20-mers to /dev/null, every column"
for run in 1 2 3; do
  /usr/bin/time -f "run $run: %e s wall, %M KB peak memory" "$calc" oligo < "$input" > /dev/null
done
best=""
for run in 1 2 3; do
  start=$(date +%s%N)
  "$calc" oligo --threads 1 < "$input" > /dev/null
  end=$(date +%s%N)
  t=$(( (end - start) / 1000 ))
  if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
done
awk -v us="$best" 'BEGIN { printf "one thread, best of 3: %.3f s, %.1f ns per row\n", us / 1e6, us / 1e3 }'
