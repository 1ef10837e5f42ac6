#!/usr/bin/env bash
# One whole run of the built program under valgrind's memcheck, ended by the error box: passes
# when memcheck reports no error with a frame of the program's own code.
# Usage: valgrind_run.sh path/to/vorlind path/to/fixtures
set -euo pipefail


vorlind=$(realpath "$1")
data=$(realpath "$2")
work=$(mktemp -d)
log=$(mktemp)
pid=
trap 'stop; stop_display; rm -rf "$work" "$log"' EXIT

source "$(dirname "$0")/x_driver.sh"
start_display
run_as=(valgrind --tool=memcheck --log-file="$log" --num-callers=40)
patience=1200  # everything is some fifty times slower under memcheck

cp "$data"/*.cas "$data"/*.CAS "$work"/
head -c 100 /dev/zero > "$work/zz-too-short.cas"
start
press "$main" space
expect_error_box_then_end

# An error is the program's own when one of its top three frames is in the program's namespace;
# the rest come from the libraries beneath (xcb sends padding bytes it never set, for one).
ours=$(awk '
    function flush() { if (block != "" && own) print block; block = ""; frames = 0; own = 0 }
    /^==[0-9]+== *$/ { flush(); next }
    /^==[0-9]+==    (at|by) / {
        if (block != "") { block = block "\n" $0; if (++frames <= 3 && /vorlind::/) own = 1 }
        next }
    /^==[0-9]+== [A-Z]/ { flush(); block = $0; next }
    END { flush() }' "$log")
grep -E "ERROR SUMMARY" "$log" | tail -1
if [ -n "$ours" ]; then
    echo "$ours"
    fail "memcheck found errors in the program's own code"
fi
echo "1 passed, 0 failed"
