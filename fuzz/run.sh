#!/usr/bin/env bash
# Builds the fuzz targets (preset "fuzz") and runs each for the given number of seconds (60 by
# default), its corpus seeded from the real tape files among the test fixtures.
# Usage: fuzz/run.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

out=$PWD/build/fuzz/corpus  # absolute: a target works in a folder of its own
mkdir -p "$out/header_rules_fuzz" "$out/one_file_fuzz" "$out/journal_reader_fuzz" \
    "$out/recording_fuzz"

le64() {  # a number as 8 bytes, low byte first
    local n=$1 i bytes=
    for i in 0 1 2 3 4 5 6 7; do bytes+=$(printf '\\x%02x' $(( (n >> (8 * i)) & 255 ))); done
    printf "$bytes"
}

for f in tests/data/*.[cC][aA][sS]; do
    name=$(basename "$f")
    # The five fields and the file's length.
    { dd if="$f" bs=1 skip=2 count=3 status=none
      dd if="$f" bs=1 skip=130 count=2 status=none
      le64 "$(stat -c %s "$f")"; } > "$out/header_rules_fuzz/$name"
    # Two bytes of no extra length, one that keeps the contents as they are, then the file.
    { printf '\x00\x00\x00'; cat "$f"; } > "$out/one_file_fuzz/$name"
done

# Journal lines as the programs write them, of a repair and of its undo.
record='{"time": "2026-12-13T10:42:07Z", "program": "vorlind 1.0", "action": "repair", "path": "/home/me/tapes/AS.CAS", "length": 11919, "identity": {"device": 2049, "inode": 131}, "before": {"blocks":93,"last":15,"program":11791}, "after": {"blocks":93,"last":15,"program":11775}}'
printf '%s\n' "$record" > "$out/journal_reader_fuzz/repair"
printf '%s\n%s\n' "$record" "$(sed 's/"repair"/"undo"/; s/11791/X/; s/11775/11791/; s/X/11775/' <<< "$record")" \
    > "$out/journal_reader_fuzz/repair-and-undo"

# A recording: 8-bit mono at 6 kHz, a lead tone, the sync cycle, then cycles of both bits.
le32() { printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) \
    $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"; }
cycles() {  # COUNT cycles of LENGTH samples, a high half then a low one
    local i
    for ((i = 0; i < $1; i++)); do
        printf '\xe0%.0s' $(seq $(($2 / 2))); printf '\x20%.0s' $(seq $(($2 - $2 / 2)))
    done
}
{ cycles 1200 3; cycles 1 4; for _ in $(seq 300); do cycles 1 3; cycles 1 2; done; } > "$out/samples"
samples=$(stat -c %s "$out/samples")
{ printf 'RIFF'; le32 $((36 + samples)); printf 'WAVEfmt '; le32 16
  printf '\x01\x00\x01\x00'; le32 6000; le32 6000; printf '\x01\x00\x08\x00data'; le32 "$samples"
  cat "$out/samples"; } > "$out/recording_fuzz/tones.wav"
rm "$out/samples"
# The same as FLAC, in frames of each kind the encoder makes, for the decoder of our own.
if command -v flac >/dev/null; then
    flac -s -f --lax -b 192 -l 12 -o "$out/recording_fuzz/tones.flac" "$out/recording_fuzz/tones.wav"
fi

for target in header_rules_fuzz one_file_fuzz journal_reader_fuzz recording_fuzz; do
    echo "== $target for $seconds s"
    "build/fuzz/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
        -max_len=70003 "$out/$target" 2>&1 | tail -n 12
    # libFuzzer exits non-zero on a finding; set -e stops here with it.
done
