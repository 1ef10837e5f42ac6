#!/usr/bin/env bash
# Bad input through the built program: each case is a folder with a broken a.cas, one bad entry
# m.cas (or a name like it), and a broken z.cas. A press of the button either finishes the run
# (a.cas and z.cas repaired, the program still running) or stops at m.cas with the error box (a.cas
# repaired, z.cas untouched, the program ended with a non-zero status after OK). In every case the
# bad entry itself ends as stated, and nothing else changes.
# Usage: bad_input.sh path/to/vorlind
set -euo pipefail

vorlind=$(realpath "$1")
work=
pid=
reach=
journal=$(mktemp -d)
trap 'stop; stop_display; [ -n "$work" ] && rm -rf "$work"; [ -n "$reach" ] && rm -rf "$reach"
      rm -rf "$journal"' EXIT

source "$(dirname "$0")/x_driver.sh"
start_display -ac
run_as=("${unprivileged[@]}")

# Run as root, the cases run as an unprivileged user, who may not enter the folder the program
# was built in (a home, a CI work folder): a copy in a folder everyone may enter serves.
if [ "$(id -u)" -eq 0 ]; then
    reach=$(mktemp -d)
    chmod 755 "$reach"
    cp "$vorlind" "$reach/vorlind"
    vorlind=$reach/vorlind
    if ! as_user test -x "$vorlind"; then
        echo "SKIP: the unprivileged user cannot run $vorlind"
        exit 77  # ctest's SKIP_RETURN_CODE for this test
    fi
fi

# The journal where the unprivileged user may write it.
chmod 755 "$journal"
[ "$(id -u)" -eq 0 ] && chown 65534:65534 "$journal"
export VORLIND_JOURNAL=$journal/repairs.jsonl

broken() { head -c "$1" /dev/zero > "$2"; }  # all five fields 0: wrong for any length but 0

passed=0
failed=0

# run_case NAME OUTCOME SETUP [AFTER_OPEN] CHECK
#   OUTCOME: "finishes" or "stops"; SETUP makes m.cas in $work; AFTER_OPEN runs once the window
#   is open; CHECK tests the bad entry afterwards.
run_case() {
    local name=$1 outcome=$2 setup=$3 after_open=$4 check=$5
    work=$(mktemp -d)
    broken 1000 "$work/a.cas"
    broken 1000 "$work/z.cas"
    (cd "$work" && eval "$setup")
    [ "$(id -u)" -eq 0 ] && chown -R -h 65534:65534 "$work"
    (cd "$work" && eval "${PRE_CHMOD:-true}")
    start
    (cd "$work" && eval "$after_open")
    press "$main" space
    local result=ok status
    if [ "$outcome" = stops ]; then
        local box
        if box=$(window '^Vorlind$'); then
            press "$box" Return
            status=$(finish)
            [ "$status" -ne 0 ] || result="ended with status 0"
        else
            result="no error box"
        fi
        cmp -s "$work/z.cas" <(head -c 1000 /dev/zero) || result="z.cas, after the bad entry, changed"
    else
        for _ in $(seq 50); do is_sound "$work/z.cas" && break; sleep 0.1; done
        is_sound "$work/z.cas" || result="z.cas was not repaired"
        sleep 0.2
        kill -0 "$pid" 2>/dev/null || result="the program ended"
        xdotool search --onlyvisible --name '^Vorlind$' >/dev/null 2>&1 && result="an error box appeared"
        stop
    fi
    is_sound "$work/a.cas" || result="a.cas, before the bad entry, was not repaired"
    (cd "$work" && eval "$check") || result="the bad entry: $check"
    if [ "$result" = ok ]; then
        echo "ok   $name"; passed=$((passed + 1))
    else
        echo "FAIL $name: $result"; failed=$((failed + 1))
    fi
    chmod -R u+rwX "$work" 2>/dev/null || true
    rm -rf "$work"; work=
    PRE_CHMOD=
}


run_case "empty file" stops 'broken 0 m.cas' : 'zeros m.cas 0'
run_case "143 bytes" stops 'broken 143 m.cas' : 'zeros m.cas 143'
run_case "144 bytes" finishes 'broken 144 m.cas' : 'is_sound m.cas'
run_case "65679 bytes" finishes 'broken 65679 m.cas' : 'is_sound m.cas'
run_case "65680 bytes" stops 'broken 65680 m.cas' : 'zeros m.cas 65680'
# Its header holds the values of a 1000-byte file: 7 0 104 88 3.
run_case "sparse 4 GiB + 1000 bytes" stops \
    'printf "\x00\x00\x07\x00\x68" > m.cas; truncate -s 130 m.cas; printf "\x58\x03" >> m.cas
     truncate -s $((4 * 1024 * 1024 * 1024 + 1000)) m.cas' : \
    '[ "$(fields m.cas)" = "7 0 104 88 3" ] && [ "$(stat -c %s m.cas)" = 4294968296 ]'
run_case "FIFO named like a CAS file" finishes 'mkfifo m.cas' : '[ -p m.cas ]'
run_case "directory named like a CAS file" finishes 'mkdir m.cas' : '[ -d m.cas ]'
run_case "dangling symlink" finishes 'ln -s nowhere.bin m.cas' : '[ -L m.cas ] && [ ! -e m.cas ]'
run_case "symlink to a regular file" finishes 'broken 500 target.bin; ln -s target.bin m.cas' : \
    '[ -L m.cas ] && is_sound target.bin'
run_case "name that is not UTF-8" finishes 'broken 500 "m$(printf "\xe1").cas"' : \
    'is_sound "m$(printf "\xe1").cas"'
run_case "file deleted after the window opened" stops 'broken 500 m.cas' 'rm m.cas' '[ ! -e m.cas ]'
run_case "FIFO swapped in after the window opened" stops 'broken 500 m.cas' \
    'rm m.cas; mkfifo m.cas' '[ -p m.cas ]'
run_case "file that is no tape" finishes '{ printf "PIC"; head -c 997 /dev/zero; } > m.cas' : \
    'cmp -s m.cas <(printf "PIC"; head -c 997 /dev/zero)'
text() { head -c 600 /dev/zero | tr '\0' 't'; }
run_case "symlink to a text file" finishes 'text > notes.txt; ln -s notes.txt m.cas' : \
    'cmp -s notes.txt <(text)'
PRE_CHMOD='chmod 000 m.cas'
run_case "unreadable file" stops 'broken 500 m.cas' : 'chmod 644 m.cas; zeros m.cas 500'
PRE_CHMOD='chmod 444 m.cas'
run_case "read-only file that needs repair" stops 'broken 500 m.cas' : 'zeros m.cas 500'

# press_expecting_box NAME CHECK: presses the button of the program started; the error box
# must show, and after OK the program ends with a non-zero status; CHECK then holds in $work.
press_expecting_box() {
    local name=$1 check=$2 result=ok box
    press "$main" space
    if box=$(window '^Vorlind$'); then
        press "$box" Return
        [ "$(finish)" -ne 0 ] || result="ended with status 0"
    else
        result="no error box"
    fi
    chmod 755 "$work"
    (cd "$work" && eval "$check") || result="after it: $check"
    if [ "$result" = ok ]; then
        echo "ok   $name"; passed=$((passed + 1))
    else
        echo "FAIL $name: $result"; failed=$((failed + 1))
    fi
    rm -rf "$work"; work=
}

# A folder the user may enter but not read: the press shows the error box instead of a count, and
# nothing in it changes.
work=$(mktemp -d)
broken 1000 "$work/a.cas"
[ "$(id -u)" -eq 0 ] && chown -R -h 65534:65534 "$work"
chmod 333 "$work"
start
press_expecting_box "unreadable folder" 'zeros a.cas 1000'

# A journal that cannot be written: the press shows the error box before the first file is
# written, and no tape changes.
work=$(mktemp -d)
broken 1000 "$work/a.cas"
broken 1000 "$work/z.cas"
[ "$(id -u)" -eq 0 ] && chown -R -h 65534:65534 "$work"
mkdir -p "$journal/locked"
chmod 555 "$journal/locked"
[ "$(id -u)" -eq 0 ] && chown 65534:65534 "$journal/locked"
VORLIND_JOURNAL=$journal/locked/repairs.jsonl
start
VORLIND_JOURNAL=$journal/repairs.jsonl
press_expecting_box "journal that cannot be written" 'zeros a.cas 1000 && zeros z.cas 1000'

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
