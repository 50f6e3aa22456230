#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What ./dev installs on a fresh, minimal Debian 12: the packages and their
# download and installed sizes, for `./dev run` (build and run needs) and for
# `./dev test` (all three lists). The fresh system is taken to be
# debootstrap's minbase (every package of priority required, with what they
# need); apt solves from an empty package status against this machine's
# package lists (run `apt-get update` first), so nothing is installed or
# downloaded. A desktop or cloud image has more already: then fewer.
#   tools/measure_packages.sh
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=/dev/null
source ./dev
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/status"
mapfile -t base < <(apt-cache dumpavail | awk '
  /^Package:/ { p = $2 } /^(Priority: required|Essential: yes)$/ { print p }' | sort -u)
solve() {
  apt-get -s -o Dir::State::status="$work/status" --no-install-recommends install "$@" 2>/dev/null |
    awk '/^Inst / { print $2 }' | sort -u
}
solve "${base[@]}" >"$work/base"
report() {
  local name=$1
  shift
  solve "${base[@]}" "$@" | comm -13 "$work/base" - >"$work/$name"
  xargs apt-cache show --no-all-versions <"$work/$name" 2>/dev/null | awk -v name="$name" \
    -v n="$(wc -l <"$work/$name")" '/^Size:/ { s += $2 } /^Installed-Size:/ { i += $2 }
    END { printf "%s: %d packages, %.0f MB to download, %.2f GB installed\n", name, n, s / 1e6, i * 1024 / 1e9 }'
}
echo "minimal Debian 12: $(wc -l <"$work/base") packages"
report "./dev run" "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}"
report "./dev test" "${PACKAGES[@]}"
