#!/usr/bin/env bash
# velorn-calc oligo on a million random 20-mers from a file to /dev/null,
# every column, as a user would run it.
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
