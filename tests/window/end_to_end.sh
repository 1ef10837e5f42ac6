#!/usr/bin/env bash
# Starts the built program in a folder of tape files under a real X server, presses its button
# from outside as a person would, and checks the files on disk and how the process ends. The
# Linux program runs as it is; with --wine, vorlind.exe runs under Wine (a fresh prefix, no crash
# debugger), through the same scenarios.
# The checker (vorlind-check, or vorlind-check.exe with --wine) takes the run's repairs back.
# Usage: end_to_end.sh [--wine] path/to/program path/to/checker path/to/fixtures
#        [path/to/slow_open.so]
set -euo pipefail

wine=
if [ "${1:-}" = --wine ]; then wine=1; shift; fi
vorlind=$(realpath "$1")
checker=$(realpath "$2")
data=$(realpath "$3")
slow_open=${4:-}
work=$(mktemp -d)
before=$(mktemp -d)
journal=$(mktemp -d)
pid=
cleanup() {
    stop
    [ -n "$wine" ] && { wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"; }
    stop_display
    rm -rf "$work" "$before" "$journal"
}
trap cleanup EXIT

source "$(dirname "$0")/x_driver.sh"
start_display
run_as=()
if [ -n "$wine" ]; then
    export WINEPREFIX=$(mktemp -d) WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    timeout 300 wineboot --init >/dev/null 2>&1
    timeout 60 wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
        /v Debugger /d '' /f >/dev/null 2>&1
    run_as=(timeout 300 wine)
    patience=600
fi

passed=0

# Every repair is journalled, here in a journal of the test's own.
export VORLIND_JOURNAL=$journal/repairs.jsonl
check_undo=("$checker" --undo "$work")
if [ -n "$wine" ]; then
    VORLIND_JOURNAL="Z:$VORLIND_JOURNAL"
    check_undo=(timeout 300 wine "$checker" --undo "$(winepath -w "$work" 2>/dev/null)")
fi

# A folder of real files: one press repairs every tape that needs it, leaves the rest as they
# were, and the program goes on.
cp "$data"/*.cas "$data"/*.CAS "$work"/
cp "$work"/* "$before"/
start
press "$main" space
expect_fixtures_done "$data"
sleep 0.3
kill -0 "$pid" 2>/dev/null || fail "the program ended after a run"
stop
passed=$((passed + 1))

# The run journalled one record a repaired file. One of them is changed afterwards: the checker
# takes back every other repair, byte for byte, names the changed one and leaves it as it is.
repaired=()
for f in "$work"/*; do cmp -s "$f" "$before/$(basename "$f")" || repaired+=("$(basename "$f")"); done
[ "${#repaired[@]}" -gt 1 ] || fail "the run repaired ${#repaired[@]} files"
[ "$(grep -c '"action": "repair"' "$journal/repairs.jsonl")" -eq "${#repaired[@]}" ] ||
    fail "the journal does not hold one record a repaired file"
changed=${repaired[0]}
printf '\x01' | dd of="$work/$changed" bs=1 seek=2 conv=notrunc status=none
cp "$work/$changed" "$journal/changed"
status=0
said=$("${check_undo[@]}" 2>&1) || status=$?
[ "$status" -eq 1 ] || fail "the undo ended with status $status: $said"
grep -q "^kept .*$changed: changed since the repair" <<< "$said" || fail "the undo said: $said"
cmp -s "$work/$changed" "$journal/changed" || fail "the changed file was written"
for f in "$before"/*; do
    [ "$(basename "$f")" = "$changed" ] && continue
    cmp -s "$f" "$work/$(basename "$f")" || fail "$(basename "$f") is not as before the press"
done
passed=$((passed + 1))

# A real double-click on the button, two clicks 90 ms apart, is one press: the first run's log
# stays on screen. Copied (Tab to the log, Ctrl+C), it reaches the clipboard as shown.
rm -f "$work"/*
head -c 1000 /dev/zero > "$work/a.cas"
head -c 700 /dev/zero > "$work/b.cas"
start
xdotool mousemove --window "$main" 108 52 click --repeat 2 --delay 90 1
expect_repaired "$work/a.cas" "$work/b.cas"
sleep 1
press "$main" Tab
xdotool key ctrl+c
sleep 0.5
copied=$(xclip -o -selection clipboard 2>/dev/null | tr -d '\r') || true
[ "$copied" = $'a.cas\nb.cas\n*************************\n 2  Hiba javítva.' ] ||
    fail "after a double-click the log held: $copied"
stop
passed=$((passed + 1))

# A name with a line break, a tab, an escape sequence and a right-to-left override is one row,
# escaped as the checker escapes it, on screen and on the clipboard: pasted into a shell it is
# one harmless line. Windows names cannot hold control characters; the override they can.
rm -f "$work"/*
name=$'new\nline\t\e[31m\u202eevil.cas'
row='new\x0Aline\x09\x1B[31m\u202Eevil.cas'
if [ -n "$wine" ]; then
    name=$'x\u202eevil.cas'
    row='x\u202Eevil.cas'
fi
head -c 1000 /dev/zero > "$work/$name"
start
press "$main" space
expect_repaired "$work/$name"
sleep 1
press "$main" Tab
xdotool key ctrl+c
sleep 0.5
copied=$(xclip -o -selection clipboard 2>/dev/null | tr -d '\r') || true
[ "$copied" = "$row"$'\n*************************\n 1  Hiba javítva.' ] ||
    fail "a name with control characters was copied as: $(printf %q "$copied")"
stop
passed=$((passed + 1))

# Started with no folder where there is no tape file at all (double-clicked where it was
# unpacked), and asked with --choose-folder where there are tapes, the program first asks for the
# folder with the system's chooser; Escape cancels it, and the program ends with status 0.
rm -rf "${work:?}"/*
for args in "" "--choose-folder"; do
    [ -n "$args" ] && head -c 1000 /dev/zero > "$work/a.cas"
    # The toolkit's own dialog keeps memory to the end, which a sanitizer's leak check would
    # turn into status 1: the status is what is looked at here, the leaks by valgrind_run.
    said=$(mktemp)
    # As start does: an X server now and then turns a client away, and it is started again.
    for attempt in 1 2 3; do
        (cd "$work" && ASAN_OPTIONS=detect_leaks=0 exec "${run_as[@]}" "$vorlind" $args 2>"$said") &
        pid=$!
        chooser=$(window 'CAS f.*jlok mapp') && break
        grep -q "could not connect to display" "$said" || break
        wait "$pid" 2>/dev/null || true
    done
    [ -n "$chooser" ] ||
        fail "no folder chooser was shown (${args:-no argument}): $(tail -n 5 "$said")"
    rm -f "$said"
    press "$chooser" Escape
    await_end
    [ "$ended" -eq 0 ] || fail "the chooser cancelled ended with status $ended"
    zeros "$work/a.cas" 1000 2>/dev/null || [ -z "$args" ] || fail "a.cas was written"
done
rm -rf "${work:?}"/*
passed=$((passed + 1))

if [ -n "$wine" ]; then
    # /? is the help, in a box of its own (status 0), not a folder that cannot be opened.
    (cd "$work" && exec "${run_as[@]}" "$vorlind" '/?' 2>/dev/null) &
    pid=$!
    box=$(window '^Vorlind$') || fail "/? showed no box"
    press "$box" Return
    await_end
    [ "$ended" -eq 0 ] || fail "/? ended with status $ended"

    # Wildcards are the checker's to expand, as with every Windows program; one that matches
    # nothing is a file not found, named.
    head -c 1000 /dev/zero > "$work/ARROW.CAS"
    head -c 1000 /dev/zero > "$work/b.cas"
    winwork=$(winepath -w "$work" 2>/dev/null)
    said=$(timeout 300 wine "$checker" "$winwork\\*r*.cas" | tr -d '\r') || true
    grep -q 'ARROW.CAS$' <<< "$said" && grep -q '^1 file: 1 repair' <<< "$said" ||
        fail "*r*.cas was checked as: $said"
    said=$(timeout 300 wine "$checker" "$winwork\\*.zip" | tr -d '\r') || true
    grep -q '[*][.]zip$' <<< "$said" && grep -q '^ *error 53: file not found$' <<< "$said" ||
        fail "*.zip said: $said"
    rm -f "$work"/*
    passed=$((passed + 1))

    # The Windows checker: /? is the help, and a Hungarian name reaches a pipe as UTF-8.
    [ "$(timeout 300 wine "$checker" '/?' | head -n 1 | tr -d '\r')" = \
        "Usage: vorlind-check [--recursive] [--json] [--problems] [--repair] [PATH...]" ] ||
        fail "/? did not give the help"
    rm -f "$work"/*
    name=$'\xc3\xa1rv\xc3\xadzt\xc5\xb1r\xc5\x91.cas'
    cp "$data/sound-domino.cas" "$work/$name"
    said=$(timeout 300 wine "$checker" "$(winepath -w "$work" 2>/dev/null)" | tr -d '\r')
    grep -q "[\\]$name\$" <<< "$said" && grep -q "^  *sound " <<< "$said" ||
        fail "the checker said: $said"
    passed=$((passed + 1))

    # A tape recorded and read back by the Windows checker is the tape it was, named after the
    # recording (its Hungarian name too).
    rm -f "$work"/*
    cp "$data/sound-odd-length-RASZTER.CAS" "$work/$name"
    winwork=$(winepath -w "$work" 2>/dev/null)
    timeout 300 wine "$checker" --wav "$winwork\\rec" "$winwork" > /dev/null ||
        fail "--wav failed"
    said=$(timeout 300 wine "$checker" --cas "$winwork\\back" "$winwork\\rec" | tr -d '\r') ||
        fail "--cas failed: $said"
    cmp -s "$work/back/${name%.cas}.cas" "$data/sound-odd-length-RASZTER.CAS" ||
        fail "--cas read back another tape: $said"
    grep -q '^1 recording: 1 file read$' <<< "$said" || fail "--cas said: $said"
    rm -rf "${work:?}"/*
    passed=$((passed + 1))
fi

# A folder whose path is 300 characters long opens, lists and repairs, started by that path.
long=$work/$(printf 'a%.0s' $(seq 96))/$(printf 'b%.0s' $(seq 96))/$(printf 'c%.0s' $(seq 96))
mkdir -p "$long"
head -c 1000 /dev/zero > "$long/t.cas"
start_in=/
start_args=("$long")
# winepath stops at 260 characters: the drive Wine gives the root is Z:.
[ -n "$wine" ] && start_args=("Z:${long//\//\\}")
start
press "$main" space
expect_repaired "$long/t.cas"
stop
start_in=
start_args=()
rm -rf "${work:?}"/*
passed=$((passed + 1))

# A file too short for a header stops the run with the error box; OK ends the program.
rm -f "$work"/*
head -c 1000 /dev/zero > "$work/a.cas"
head -c 100 /dev/zero > "$work/b.cas"
head -c 1000 /dev/zero > "$work/c.cas"
start
press "$main" Return
expect_error_box_then_end
is_sound "$work/a.cas" || fail "a.cas, before the short file, was not repaired"
cmp -s "$work/b.cas" <(head -c 100 /dev/zero) || fail "b.cas was changed"
cmp -s "$work/c.cas" <(head -c 1000 /dev/zero) || fail "c.cas, after the short file, was changed"
passed=$((passed + 1))

# Started elsewhere with the folder as its argument, the program works on that folder; three
# presses of Tab bring the focus round to the button again, and Space presses it.
rm -f "$work"/*
head -c 1000 /dev/zero > "$work/a.cas"
start_in=/
start_args=("$work")
[ -n "$wine" ] && start_args=("$(winepath -w "$work" 2>/dev/null)")
start
press "$main" Tab
xdotool key Tab Tab space
expect_repaired "$work/a.cas"
stop
start_in=
start_args=()
passed=$((passed + 1))

if [ -z "$wine" ]; then
    # Asked for its version, or with no display, it opens no window and says so in one line.
    [ "$(env -u DISPLAY "$vorlind" --version)" = "vorlind $(sed -n 's/^project(vorlind VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")" ] ||
        fail "--version"
    status=0
    message=$(env -u DISPLAY -u WAYLAND_DISPLAY "$vorlind" 2>&1) || status=$?
    [ "$status" -eq 1 ] || fail "with no display the status was $status, not 1"
    [ "$message" = "vorlind: cannot open a window: no display" ] ||
        fail "with no display it said: $message"
    passed=$((passed + 1))
fi

if [ -n "$slow_open" ]; then
    # A long run on a slow medium (20 ms a file): closed after a second, the program is gone
    # within a second, and every file is as it was or fully repaired, those repaired first.
    rm -f "$work"/*
    for i in $(seq -w 1 300); do head -c 1000 /dev/zero > "$work/t$i.cas"; done
    openbox >/dev/null 2>&1 &
    wm=$!
    # A window mapped while the manager still starts stays unmapped: wait until it answers.
    for _ in $(seq 50); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
    run_as=(env LD_PRELOAD="$slow_open" VORLIND_SLOW_MS=20)
    start
    press "$main" space
    sleep 1
    wmctrl -c 'Vorlind 1.0'
    closed=$(date +%s%N)
    for _ in $(seq 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    kill -0 "$pid" 2>/dev/null && fail "the program still ran a second after the close"
    gone_ms=$(( ($(date +%s%N) - closed) / 1000000 ))
    status=$(finish)
    [ "$status" -eq 0 ] || fail "closed during a run, the program ended with status $status"
    repaired=0
    untouched=0
    for f in "$work"/*.cas; do
        if is_sound "$f"; then
            [ "$untouched" -eq 0 ] || fail "$(basename "$f") was repaired after an untouched file"
            repaired=$((repaired + 1))
        else
            zeros "$f" 1000 || fail "$(basename "$f") is half-written: $(fields "$f")"
            untouched=$((untouched + 1))
        fi
    done
    [ "$repaired" -gt 0 ] && [ "$untouched" -gt 0 ] ||
        fail "closed after a second: $repaired repaired, $untouched untouched"
    echo "closed during a run: gone in $gone_ms ms, $repaired files repaired, $untouched untouched"
    kill "$wm" 2>/dev/null || true
    passed=$((passed + 1))

    # A folder renamed during a run is still the one being repaired: the run goes on in it under
    # its new name, and a folder put in its old place is never touched.
    rm -rf "${work:?}"/*
    mkdir "$work/tapes"
    for i in $(seq -w 1 100); do head -c 1000 /dev/zero > "$work/tapes/t$i.cas"; done
    start_in=/
    start_args=("$work/tapes")
    start
    press "$main" space
    sleep 0.5
    mv "$work/tapes" "$work/renamed"
    mkdir "$work/tapes"
    head -c 1000 /dev/zero > "$work/tapes/t100.cas"
    expect_repaired "$work/renamed/t100.cas"
    for f in "$work"/renamed/*.cas; do is_sound "$f" || fail "$(basename "$f") was not repaired"; done
    zeros "$work/tapes/t100.cas" 1000 || fail "the folder in the old one's place was written"
    stop
    start_in=
    start_args=()
    run_as=()
    rm -rf "${work:?}"/*
    passed=$((passed + 1))
fi

echo "$passed passed, 0 failed"
