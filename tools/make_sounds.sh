#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the speller's shipped sounds (resources/sounds): one spoken letter
# for each IUPAC code the speller reads, by espeak-ng's English voice, and
# default.wav, the short beep for any other character. Every file is 16-bit
# mono PCM at 16 kHz: the letter's silence cut at both ends, its peak set to
# -6 dBFS; the beep is 120 ms of 880 Hz at half scale, the shape of the
# program's built-in beep (ui/platform/sound_source.cpp). The same versions of
# espeak-ng and sox give the same bytes (no dither).
#   tools/make_sounds.sh [OUTPUT_DIR]   (default: resources/sounds)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-resources/sounds}
for tool in espeak-ng sox python3; do
  command -v "$tool" >/dev/null ||
    { echo "$tool is missing; as root: apt-get install espeak-ng sox python3" >&2; exit 1; }
done
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for letter in A B C D G H K M N R S T U V W Y; do
  espeak-ng -v en -w "$work/$letter.wav" "$letter"
  sox -D "$work/$letter.wav" -r 16000 -c 1 -b 16 "$out/$letter.wav" \
    silence 1 0 1% reverse silence 1 0 1% reverse norm -6
done
python3 - "$out/default.wav" <<'PY'
import math, struct, sys, wave
rate, frequency, length_ms = 16000, 880.0, 120.0
rise_ms, hold_ms, decay_ms = 2.0, 92.0, 3.0
frames = []
for i in range(int(rate * length_ms / 1000)):
    ms = 1000.0 * i / rate
    envelope = ms / rise_ms if ms < rise_ms else 1.0 if ms < hold_ms else math.exp(-(ms - hold_ms) / decay_ms)
    frames.append(round(0.5 * 32767 * envelope * math.sin(2 * math.pi * frequency * i / rate)))
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(rate)
    w.writeframes(struct.pack("<%dh" % len(frames), *frames))
PY
echo "sounds in $out: $(ls "$out" | wc -l) files"
