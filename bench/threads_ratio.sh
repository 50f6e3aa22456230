#!/usr/bin/env bash
# velorn-calc's threads against one thread, in the same run: each case is
# timed with the default --threads (or a given count) and with --threads 1
# in interleaved rounds, with a check that both wrote the same bytes.
#   bench/threads_ratio.sh [BUILD_DIR] [ROUNDS]
# For each case it prints the best wall time of each side and their ratio
# (one thread's time over the other's: above 1, faster than one thread),
# the median CPU time (user + sys of the whole process) of each side and
# the CPU ratio (the other's over one thread's: the cost of the threads),
# the threads the run started and the load average. On a machine that
# other work keeps busy the wall ratio says little (the kernel shares the
# cores between sessions, not threads); the CPU ratio and the serial part
# say what the threads would give on idle cores.
# Cases: oligo and tm on 10, 1,000, 100,000 and 10,000,000 random 20-mers
# with the default threads (a short run must not lose to one thread), oligo
# and tm on 10,000,000 with 8 threads, from the file and from a pipe that
# `cat` fills (both sides of a pipe case read from the pipe); check, hairpin and dimer on 2,000
# random 60-mers with 8 threads and by default (every core on a typical
# primer set). Then, where perf may sample, the share of CPU time of each
# thread of one run with 8 threads, and the serial part: the share of the
# CPU time spent reading the input one thread at a time under a lock (with
# call graphs, so only where perf can unwind).
set -euo pipefail
build=${1:-build/bench}
rounds=${2:-5}
calc="$build/cli/velorn-calc"
[ -x "$calc" ] || { echo "build velorn-calc first (./dev bench)" >&2; exit 1; }
dir=${TMPDIR:-/tmp}/velorn-bench-threads
mkdir -p "$dir"

make_input() {  # NAME COUNT LENGTH PAIRS
  local file=$dir/$1
  [ -s "$file" ] && return 0
  python3 - "$2" "$3" "$4" > "$file.part" <<'PY'
import random, sys
count, length, pairs = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3] == "1"
random.seed(count * 7 + length)
def seq():
    return "".join(random.choice("ACGT") for _ in range(length))
out = sys.stdout
for _ in range(count):
    out.write(seq() + ("\t" + seq() if pairs else "") + "\n")
PY
  mv "$file.part" "$file"
}

make_input oligo-10 10 20 0
make_input oligo-1k 1000 20 0
make_input oligo-100k 100000 20 0
make_input oligo-10m 10000000 20 0
make_input primers-2k 2000 60 0
make_input pairs-2k 2000 60 1

pipe=0  # 1: each run reads its input from `cat` through a pipe

case_ratio() {  # LABEL INPUT THREADS ARGS...
  local label=$1 input=$dir/$2 threads=$3
  shift 3
  local other=()
  [ -n "$threads" ] && other=(--threads "$threads")
  if ! cmp -s <("$calc" "$@" --threads 1 < "$input") <("$calc" "$@" "${other[@]}" < "$input"); then
    echo "$label: the outputs differ" >&2
    return 1
  fi
  local started=-
  if command -v strace > /dev/null; then
    strace -f -e trace=clone3,clone -o "$dir/strace.txt" "$calc" "$@" "${other[@]}" \
      < "$input" > /dev/null 2>&1
    started=$(grep -c 'clone' "$dir/strace.txt" || true)
    rm -f "$dir/strace.txt"
  fi
  python3 - "$label" "$input" "$rounds" "${threads:-default}" "$started" "$pipe" "$calc" "$@" -- \
    "${other[@]}" <<'PY'
import os, statistics, sys, time
label, path, rounds, name, started, pipe, calc = sys.argv[1:8]
rest = sys.argv[8:]
cut = rest.index("--")
args, other = rest[:cut], rest[cut + 1:]
def run(command):
    sink = os.open("/dev/null", os.O_WRONLY)
    start = time.perf_counter()
    feeder = None
    if pipe == "1":
        source, end = os.pipe()
        feeder = os.fork()
        if feeder == 0:
            os.dup2(end, 1)
            os.execvp("cat", ["cat", path])
        os.close(end)
    else:
        source = os.open(path, os.O_RDONLY)
    pid = os.fork()
    if pid == 0:
        os.dup2(source, 0)
        os.dup2(sink, 1)
        os.execv(command[0], command)
    os.close(source)
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    if feeder:
        os.waitpid(feeder, 0)
    os.close(sink)
    if status != 0:
        sys.exit(f"{label}: exit status {status}")
    return wall * 1e3, (usage.ru_utime + usage.ru_stime) * 1e3
one, many = [], []
load = os.getloadavg()[0]
for _ in range(int(rounds)):
    one.append(run([calc] + args + ["--threads", "1"]))
    many.append(run([calc] + args + other))
load = max(load, os.getloadavg()[0])
w1, wn = min(w for w, _ in one), min(w for w, _ in many)
c1, cn = statistics.median(c for _, c in one), statistics.median(c for _, c in many)
print(f"{label:<27} wall 1: {w1:8.1f} ms, {name:>7}: {w1 / wn if wn else 0:5.2f}x"
      f" ({wn:7.1f} ms) | CPU 1: {c1:8.1f} ms, {name}: {cn / c1 if c1 else 0:4.2f}x"
      f" | {started:>2} threads started, load {load:.1f}")
PY
}

echo "velorn-calc threads against --threads 1 ($(nproc) cores here, best wall and median CPU of $rounds rounds)"
case_ratio "oligo, 10 rows" oligo-10 "" oligo
case_ratio "oligo, 1,000 rows" oligo-1k "" oligo
case_ratio "oligo, 100,000 rows" oligo-100k "" oligo
case_ratio "oligo, 10,000,000 rows" oligo-10m "" oligo
case_ratio "oligo, 10,000,000 rows" oligo-10m 8 oligo
case_ratio "tm, 10 rows" oligo-10 "" tm
case_ratio "tm, 1,000 rows" oligo-1k "" tm
case_ratio "tm, 100,000 rows" oligo-100k "" tm
case_ratio "tm, 10,000,000 rows" oligo-10m "" tm
case_ratio "tm, 10,000,000 rows" oligo-10m 8 tm
pipe=1
case_ratio "oligo, 10 M rows, from a pipe" oligo-10m 8 oligo
case_ratio "tm, 10 M rows, from a pipe" oligo-10m 8 tm
pipe=0
case_ratio "check, 2,000 60-mers" primers-2k 8 check
case_ratio "hairpin, 2,000 60-mers" primers-2k 8 hairpin
case_ratio "dimer, 2,000 60-mer pairs" pairs-2k 8 dimer
case_ratio "check, 2,000 60-mers" primers-2k "" check

# Each thread's share of the samples of one run on 8 threads (the first is
# the calling thread, which works chunks as the others do), then the serial
# part: the samples of the reading one thread at a time does under the
# read lock (ChunkReader::next, the read and the cut: from a pipe, and the
# first chunks of a file), and of the reading each thread does alone from
# a file (FileChunks::read: the read and the cut of its own block), of all
# the run's.
if command -v perf > /dev/null && perf record -q -o /dev/null -- true 2> /dev/null; then
  for item in "oligo-10m oligo" "primers-2k check"; do
    set -- $item
    data=$(mktemp "${TMPDIR:-/tmp}/velorn-bench-perf.XXXXXX")
    perf record -q -F 4999 -o "$data" -- "$calc" "$2" --threads 8 < "$dir/$1" > /dev/null 2>&1
    perf report -i "$data" --no-children --sort pid --stdio -g none 2> /dev/null |
      awk '/^ *[0-9.]+%/ { split($2, id, ":"); print id[1], $1 }' | sort -n |
      awk -v what="$2 on 8 threads" '
        { line = line " " $2 }
        END { print what ", CPU share by thread (the calling thread first):" line }'
    perf record -q -F 999 --call-graph dwarf,16384 -o "$data" -- "$calc" "$2" --threads 8 \
      < "$dir/$1" > /dev/null 2>&1
    perf report -i "$data" --children --sort sym --stdio -g none 2> /dev/null |
      awk -v what="$2 on 8 threads" '
        /ChunkReader::next/ { sub("%", "", $1); serial += $1 }
        /FileChunks::read/ { sub("%", "", $1); alone += $1 }
        END {
          printf "%s, serial part (reading under the lock): %.2f%% of the CPU time;", what, serial
          printf " reading on each thread: %.2f%%\n", alone
        }'
    rm -f "$data"
  done
fi
