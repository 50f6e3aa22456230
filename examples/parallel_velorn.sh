#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# velorn-calc COMMAND over standard input in blocks with GNU parallel (on
# every core here, or on other machines with parallel's --sshlogin); the
# output equals one velorn-calc run's, byte for byte, for TSV and CSV tables.
#
#   parallel_velorn.sh [--fasta] COMMAND [OPTION...] < INPUT > OUTPUT
#
# --fasta cuts the input before '>' lines (records), else between lines.
# VELORN_BLOCK sets the block size (parallel's --block, default 1M);
# VELORN_CALC the program (default velorn-calc on PATH). Each block runs
# velorn-calc with --threads 1: parallel gives every core its own block.
# The status is velorn-calc's first failure, its message on standard error.
set -eu
records=()
if [ "${1:-}" = "--fasta" ]; then
  records=(--recstart '>')
  shift
fi
if [ $# -lt 1 ]; then
  echo "usage: $0 [--fasta] COMMAND [OPTION...] < INPUT > OUTPUT" >&2
  exit 2
fi
calc=${VELORN_CALC:-velorn-calc}
# --keep-order writes the blocks' outputs in input order; --halt stops at the
# first block that fails, with its status. Every block's table repeats the
# header line, which no data row can equal: the first one stays.
set +e
parallel --pipe --keep-order --halt now,fail=1 --block "${VELORN_BLOCK:-1M}" "${records[@]}" \
  "$calc" "$1" --threads 1 "${@:2}" |
  awk 'NR == 1 { header = $0; print; next } $0 != header { print } END { if (NR == 0) exit 3 }'
status=("${PIPESTATUS[@]}")
set -e
[ "${status[0]}" -eq 0 ] || exit "${status[0]}"
# No input gives no block: the header alone, as one run writes it.
if [ "${status[1]}" -eq 3 ]; then
  exec "$calc" "$1" --threads 1 "${@:2}" </dev/null
fi
exit "${status[1]}"
