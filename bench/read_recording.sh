#!/usr/bin/env bash
# Reading a whole cassette side back: a 45-minute, 16-bit stereo recording at 48 kHz (about
# 500 MB, made by long_recording from a folder of tapes) read by vorlind-check --cas RUNS times;
# the wall-clock seconds and peak memory of each run, then the median in seconds a minute of
# audio, beside TVCTape's 0.19 s a minute.
# Usage: bench/read_recording.sh build/bench FOLDER [RUNS] [MINUTES]
set -euo pipefail
build=$(realpath "$1")
folder=$(realpath "$2")
runs=${3:-5}
minutes=${4:-45}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$build/bench/long_recording" "$out/side.wav" "$folder" "$minutes"
echo "recording: $(stat -c %s "$out/side.wav") bytes, $minutes minutes"
times=()
for _ in $(seq "$runs"); do
    rm -rf "$out/cas"
    /usr/bin/time -f "%e %M" -o "$out/time" "$build/check/vorlind-check" --cas "$out/cas" \
        "$out/side.wav" > "$out/lines" || true
    read -r seconds kb < <(tail -1 "$out/time")
    echo "run: $seconds s, $kb KB peak; $(tail -1 "$out/lines")"
    times+=("$seconds")
done
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
awk -v m="$median" -v min="$minutes" 'BEGIN {
    printf "median: %.2f s, %.3f s a minute of audio (TVCTape: 0.19), %.0f times real time\n",
        m, m / min, min * 60 / m }'
