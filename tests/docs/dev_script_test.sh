#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# ./dev's install step as an ordinary user, with a stand-in sudo: without
# sudo, with a sudo that needs a password nobody gives (CI, a script, a user
# without rights) and with one that works, but apt fails. Each time the user
# is told the apt-get command to run as root, nothing is installed behind
# their back, and no file is left in the temporary folder.
# Usage: dev_script_test.sh SOURCE_DIR
set -u
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
wanted="as root, run: apt-get update && apt-get install -y --no-install-recommends velorn-no-such-package"

# Runs install_packages for a package that is not installed, as user 1000,
# with `sudo` defined by $1 (shell code), stdin not a terminal.
try() {
  local name=$1 sudo_body=$2
  mkdir -p "$work/$name/tmp"
  (
    # shellcheck source=/dev/null
    source "$source_dir/dev"
    id() { if [ "${1:-}" = -u ]; then echo 1000; else command id "$@"; fi; }
    if [ -n "$sudo_body" ]; then
      eval "sudo() { echo \"sudo \$*\" >> '$work/$name/sudo.log'; $sudo_body; }"
    else
      # No sudo on the PATH: only the tools the step itself runs.
      mkdir -p "$work/$name/bin"
      for tool in dpkg-query grep mktemp tail rm tr sh; do
        ln -sf "$(command -v "$tool")" "$work/$name/bin/$tool"
      done
      PATH="$work/$name/bin"
    fi
    TMPDIR="$work/$name/tmp" install_packages velorn-no-such-package
  ) </dev/null >"$work/$name/out" 2>&1
  echo $? >"$work/$name/status"
}

check() {
  local name=$1
  local out
  out=$(cat "$work/$name/out")
  if [ "$(cat "$work/$name/status")" = 0 ]; then
    echo "$name: the step succeeded without installing"; failures=$((failures + 1))
  fi
  case $out in
    *"$wanted"*) ;;
    *) echo "$name: no apt-get command to run as root in: $out"; failures=$((failures + 1)) ;;
  esac
  if [ -n "$(ls -A "$work/$name/tmp")" ]; then
    echo "$name: left in the temporary folder: $(ls -A "$work/$name/tmp")"
    failures=$((failures + 1))
  fi
}

try no-sudo ""
check no-sudo

try sudo-needs-password 'case $1 in -n|-v) return 1;; *) return 1;; esac'
check sudo-needs-password
if grep -q "apt-get" "$work/sudo-needs-password/sudo.log"; then
  echo "sudo-needs-password: apt-get was started through sudo"; failures=$((failures + 1))
fi

# sudo works, apt-get fails (no network, a broken mirror): shown, then gone.
try apt-fails 'case $1 in -n) return 0;; *) echo "E: Unable to locate package" >&2; return 100;; esac'
check apt-fails
if ! grep -q "Unable to locate package" "$work/apt-fails/out"; then
  echo "apt-fails: apt's own message was not shown"; failures=$((failures + 1))
fi

if [ "$failures" -eq 0 ]; then echo "dev install step: 3 cases passed"; fi
[ "$failures" -eq 0 ]
