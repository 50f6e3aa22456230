#!/bin/sh
# Start-up to the first painted window, Velorn against a trivial Qt window,
# on a private Xvfb with openbox.   bench/ui_startup.sh BUILD_DIR [ROUNDS [OTHER...]]
# OTHER programs (an older velorn, for before/after) run in the same rounds.
set -eu
build=${1:?usage: ui_startup.sh BUILD_DIR [ROUNDS]}
rounds=${2:-15}
shift $(($# < 2 ? $# : 2))
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}
mkdir -m700 -p "$XDG_RUNTIME_DIR"
display=:$((200 + $$ % 500))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $wm $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break || sleep 0.1; done
openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5
export QT_QPA_PLATFORM=xcb
"$build/bench/bench_first_paint" "$rounds" "$build/ui/velorn" "$@" "$build/bench/trivial_window"
