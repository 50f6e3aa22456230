#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every test name that ctest lists is one printable line that reads the same
# in every build: no control bytes (a CR makes a terminal overwrite the
# line), no bytes outside ASCII, no pointer addresses (they change between
# builds) and no value printed over several lines.
# Usage: test_names_test.sh BUILD_DIR
set -u
build=$1
list=$(mktemp)
trap 'rm -f "$list"' EXIT
ctest --test-dir "$build" -N >"$list" 2>&1 || { cat "$list"; exit 1; }
count=$(grep -c '^  Test *#' "$list")
[ "$count" -gt 0 ] || { echo "ctest listed no test"; cat "$list"; exit 1; }
status=0
if grep -naP '[^\x20-\x7e]' "$list" | grep -v '^[0-9]*:$' >/dev/null; then
  echo "test names with control or non-ASCII bytes:"
  grep -naP '[^\x20-\x7e]' "$list" | cat -A | cut -c1-200
  status=1
fi
if grep -naE '0x[0-9a-f]{6,}|pointing to' "$list"; then
  echo "test names with pointer addresses (above)"
  status=1
fi
# Between the first and the last test line, every line is a test line.
if awk '/^  Test *#/ { if (other) bad = 1; seen = 1; next } seen && NF { other = 1 } END { exit !bad }' "$list"; then
  echo "a test name runs over several lines:"
  grep -naB1 -A1 'As Text' "$list" | cut -c1-200
  status=1
fi
[ "$status" -eq 0 ] && echo "test names: $count printable, stable names"
exit $status
