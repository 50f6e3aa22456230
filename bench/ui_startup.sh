#!/bin/sh
# Start-up to the first painted window, Velorn against a trivial Qt window,
# on a private Xvfb with openbox.
#   bench/ui_startup.sh [--runs N] BUILD_DIR [ROUNDS [OTHER...]]
#     wall time, interleaved rounds (bench_first_paint; 41 rounds unless
#     given), N runs one after the other (1 unless given), then each run's
#     ratio and their median and maximum
#   bench/ui_startup.sh --callgrind [--diff] BUILD_DIR [OTHER...]
#     instructions from the start to the first flush of a painted window
#     (callgrind; steady under load), in all threads and in the window's
#     thread alone; with --diff also the functions whose inclusive count on
#     the window's thread differs most between velorn and the trivial window
# OTHER programs (an older velorn, for before/after) run in the same rounds.
set -eu
callgrind=no
diff=no
runs=1
while [ $# -gt 0 ]; do
  case $1 in
    --callgrind) callgrind=yes; shift ;;
    --diff) diff=yes; shift ;;
    --runs) runs=${2:?--runs needs a count}; shift 2 ;;
    *) break ;;
  esac
done
build=${1:?usage: ui_startup.sh [--runs N] [--callgrind] BUILD_DIR [ROUNDS] [OTHER...]}
shift
rounds=41
if [ $callgrind = no ] && [ $# -gt 0 ]; then
  rounds=$1
  shift
fi
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}
mkdir -m700 -p "$XDG_RUNTIME_DIR"
work=$(mktemp -d)
display=:$((200 + $$ % 500))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
wm=
trap 'kill $wm $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break || sleep 0.1; done
openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5
export QT_QPA_PLATFORM=xcb

# Instructions until the program first flushes its window to the screen:
# callgrind writes a part when QBackingStore::flush is first entered.
# With "main", the window's thread alone.
# Each count in a folder of its own: programs of one name (two builds of
# velorn) must not read each other's files.
instructions() {
  program=$(realpath "$1")
  out="$(mktemp -d -p "$work")/cg.$(basename "$program").${2:-all}"
  threads=no
  [ "${2:-}" = main ] && threads=yes
  (cd "$work" && exec valgrind --tool=callgrind --callgrind-out-file="$out.%p" \
    --separate-threads=$threads --dump-before="QBackingStore::flush*" "$program" \
    >"$out.log" 2>&1) &
  run=$!
  for _ in $(seq 1200); do
    [ -n "$(ls "$out".*.1 "$out".*.1-01 2>/dev/null)" ] && break
    kill -0 $run 2>/dev/null || break
    sleep 0.1
  done
  kill $run 2>/dev/null || true
  wait $run 2>/dev/null || true
  dump=$(ls "$out".*.1 "$out".*.1-01 2>/dev/null | head -1)
  echo "$program ${2:-all} $dump" >>"$work/dumps"
  sed -n "s/^summary: //p" "$dump" || cat "$out.log" >&2
}

# Inclusive instructions by function of a dump: "count<TAB>function".
by_function() {
  callgrind_annotate --inclusive=yes --threshold=100 "$1" 2>/dev/null |
    sed -n -E 's/^ *([0-9,]+) \( *[0-9.]+%\)  (.*)$/\1\t\2/p' | sed -E "s/,//g; s/'[0-9]+ \[/ [/" |
    awk -F'\t' '{ total[$2] += $1 } END { for (f in total) print total[f] "\t" f }' | sort -t"$(printf '\t')" -k2
}

if [ $callgrind = yes ]; then
  reference=$(instructions "$build/bench/trivial_window")
  echo "instructions to the first paint (callgrind)"
  for program in "$build/ui/velorn" "$@"; do
    count=$(instructions "$program")
    main=$(instructions "$program" main)
    awk -v p="$program" -v n="$count" -v m="$main" -v r="$reference" \
      'BEGIN { printf "  %-40s %6.1f M  ratio %4.2f; window thread %6.1f M  ratio %4.2f\n",
               p, n / 1e6, n / r, m / 1e6, m / r }'
  done
  awk -v r="$reference" 'BEGIN { printf "  %-40s %6.1f M\n", "trivial window", r / 1e6 }'
  if [ $diff = yes ]; then
    instructions "$build/bench/trivial_window" main >/dev/null
    ours=$(awk -v p="$(realpath "$build/ui/velorn")" '$1 == p && $2 == "main" { print $3; exit }' "$work/dumps")
    theirs=$(awk '$2 == "main" { d = $3 } END { print d }' "$work/dumps")
    by_function "$ours" >"$work/ours"
    by_function "$theirs" >"$work/theirs"
    echo "window thread, inclusive M instructions: velorn - trivial, velorn, trivial, function"
    join -t "$(printf '\t')" -1 2 -2 2 -a1 -a2 -e0 -o 0,1.1,2.1 "$work/ours" "$work/theirs" |
      awk -F'\t' '{ printf "%9.2f %8.2f %8.2f  %s\n", ($2 - $3) / 1e6, $2 / 1e6, $3 / 1e6, substr($1, 1, 110) }' |
      sort -k1 -nr | head -60
  fi
  exit 0
fi
ratios=
for run in $(seq "$runs"); do
  [ "$runs" -gt 1 ] && echo "run $run of $runs"
  "$build/bench/bench_first_paint" "$rounds" "$build/ui/velorn" "$@" "$build/bench/trivial_window" |
    tee "$work/run"
  ratios="$ratios $(sed -n 's/^  ratio of the first to the last *\([0-9.]*\).*/\1/p' "$work/run")"
done
if [ "$runs" -gt 1 ]; then
  echo "$ratios" | tr ' ' '\n' | sed '/^$/d' | sort -n | awk '
    { r[NR] = $1; line = line sprintf(" %s", $1) }
    END { m = NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
          printf "ratio of each run (sorted):%s\nmedian %.2f, maximum %.2f over %d runs\n", line, m, r[NR], NR }'
fi
