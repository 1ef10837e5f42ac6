#!/usr/bin/env bash
# Starts the built vorlind.exe under Wine, in a real X server, in a folder of tape files: a press
# of the button repairs them and the program goes on; a file too short for a header gives the
# "6" box, and OK ends the program with a non-zero status.
# Usage: wine_end_to_end.sh path/to/vorlind.exe path/to/fixtures
set -euo pipefail

exe=$(realpath "$1")
data=$(realpath "$2")
work=$(mktemp -d)
pid=
export WINEPREFIX=$(mktemp -d) WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'stop; wineserver -k 2>/dev/null || true; stop_display; rm -rf "$work" "$WINEPREFIX"' EXIT

source "$(dirname "$0")/../x_driver.sh"
start_display
timeout 300 wineboot --init >/dev/null 2>&1
timeout 60 wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
    /v Debugger /d '' /f >/dev/null 2>&1
vorlind=$exe
run_as=(timeout 300 wine)
patience=600

passed=0
cp "$data"/*.cas "$data"/*.CAS "$work"/
start
press "$main" space
expect_fixtures_done "$data"
kill -0 "$pid" 2>/dev/null || fail "the program ended after a run"
stop
passed=$((passed + 1))

rm -f "$work"/*
head -c 1000 /dev/zero > "$work/a.cas"
head -c 100 /dev/zero > "$work/b.cas"
start
press "$main" space
expect_error_box_then_end
is_sound "$work/a.cas" || fail "a.cas was not repaired"
cmp -s "$work/b.cas" <(head -c 100 /dev/zero) || fail "b.cas was changed"
passed=$((passed + 1))
echo "$passed passed, 0 failed"
