#!/bin/sh
# velorn-calc design against primer3_core on the same records, one thread,
# run interleaved (ours, theirs, ours, ...) so that machine load hits both
# alike; prints each round, the totals and the load average before and
# after (wall times on a shared machine mean little without it).
# Usage: bench/compare_design.sh [VELORN_CALC] [TASKS] [ROUNDS]
set -eu
calc=${1:-build/default/cli/velorn-calc}
tasks=${2:-60}
rounds=${3:-3}
command -v primer3_core > /dev/null || { echo "primer3_core is not installed" >&2; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
python3 - "$tasks" > "$dir/tasks.txt" <<'PY'
import random, sys
r = random.Random(2026)
for i in range(int(sys.argv[1])):
    n = r.randint(400, 5000)
    t = ''.join(r.choice('ACGT') for _ in range(n))
    print(f"SEQUENCE_ID=t{i}\nSEQUENCE_TEMPLATE={t}")
    if r.random() < 0.5:
        print(f"SEQUENCE_TARGET={r.randint(50, n - 100)},{r.randint(1, 40)}")
    print("PRIMER_PICK_INTERNAL_OLIGO=" + ("1" if r.random() < 0.2 else "0"))
    print("=")
PY
now() { date +%s.%N; }
load() { cut -d' ' -f1-3 /proc/loadavg; }
echo "load average before: $(load)"
ours=0; theirs=0
for i in $(seq "$rounds"); do
  a=$(now); "$calc" design --threads 1 "$dir/tasks.txt" > "$dir/ours.txt"; b=$(now)
  primer3_core < "$dir/tasks.txt" > "$dir/theirs.txt"; c=$(now)
  printf 'round %s: velorn-calc design %.3f s, primer3_core %.3f s, ratio %.2fx\n' "$i" \
    "$(echo "$b - $a" | bc -l)" "$(echo "$c - $b" | bc -l)" "$(echo "($c - $b) / ($b - $a)" | bc -l)"
  ours=$(echo "$ours + $b - $a" | bc -l); theirs=$(echo "$theirs + $c - $b" | bc -l)
done
echo "load average after: $(load)"
printf 'records %s, rounds %s: velorn-calc design %.3f s, primer3_core %.3f s, ratio %.2fx\n' \
  "$tasks" "$rounds" "$ours" "$theirs" "$(echo "$theirs / $ours" | bc -l)"
