#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package of this build, made in a fresh folder and checked as
# Debian would: lintian finds no error and no warning, the binaries are
# stripped, the fonts the layout needs are a dependency, and the version is
# the program's; no installed file holds the path of the checkout or of the
# build folder (a program that read files from there would read the
# packager's home).
# Usage: package_test.sh BUILD_DIR VERSION SOURCE_DIR
set -eu
build=$1 version=$2 source=$3
for tool in cpack lintian dpkg-deb dpkg-shlibdeps file; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (./dev installs it)"; exit 77; }
done
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$dir" >"$dir/cpack.log" 2>&1 ||
  { cat "$dir/cpack.log"; exit 1; }
deb=$(ls "$dir"/velorn_*.deb)
status=0
lintian --fail-on error,warning "$deb" || status=1
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || { echo "package version is not $version"; status=1; }
dpkg-deb -f "$deb" Depends | grep -q 'fonts-liberation2' || { echo "no dependency on fonts-liberation2"; status=1; }
dpkg-deb -x "$deb" "$dir/root"
for program in "$dir/root/usr/bin/"*; do
  case $(file -b "$program") in
    *", stripped"*) ;;
    *) echo "not stripped: $program"; status=1 ;;
  esac
done
for page in velorn.1.gz velorn-calc.1.gz; do
  [ -f "$dir/root/usr/share/man/man1/$page" ] || { echo "no manual page $page"; status=1; }
done
for tree in "$(realpath "$source")" "$(realpath "$build")"; do
  if found=$(grep -rlaF "$tree" "$dir/root"); then
    echo "the path $tree is in: $found"
    status=1
  fi
done
exit $status
