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
mkdir -p "$out/header_rules_fuzz" "$out/one_file_fuzz"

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

for target in header_rules_fuzz one_file_fuzz; do
    echo "== $target for $seconds s"
    "build/fuzz/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
        -max_len=70003 "$out/$target" 2>&1 | tail -n 12
    # libFuzzer exits non-zero on a finding; set -e stops here with it.
done
