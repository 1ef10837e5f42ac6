# Drives the built program from outside under a real X server, as a person would. Sourced by the
# end-to-end scripts; expects $vorlind and $work to be set.

fail() { echo "FAIL: $*"; exit 1; }

# Starts an X server of its own on a display number it picks itself once it is ready to take
# clients, so that scripts run one after another never meet a server that is still going away.
xvfb_pid=
start_display() {
    local ready
    ready=$(mktemp -u)
    mkfifo "$ready"
    Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp "$@" 3>"$ready" >/dev/null 2>&1 &
    xvfb_pid=$!
    local number
    read -r number < "$ready"
    rm -f "$ready"
    export DISPLAY=":$number"
    unset XAUTHORITY QT_QPA_PLATFORM
}

stop_display() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    xvfb_pid=
}

# The five size fields of a file, and what they must be for its length.
fields() { echo $(od -An -tu1 -j2 -N3 "$1") $(od -An -tu1 -j130 -N2 "$1"); }
canonical() {
    local n p b
    n=$(stat -c %s "$1"); p=$((n - 144)); b=$((n / 128))
    echo $((b % 256)) $((b / 256)) $((n % 128)) $((p % 256)) $((p / 256))
}
is_sound() { [ "$(fields "$1")" = "$(canonical "$1")" ]; }
zeros() { cmp -s "$1" <(head -c "$2" /dev/zero); }  # the file is $2 zero bytes

# Waits for a top-level window whose title matches, and prints its id; gives up at once when the
# program ($pid) has ended. $patience: tenths of a second to wait.
patience=300
window() {
    local id
    for _ in $(seq "$patience"); do
        if id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1) && [ -n "$id" ]; then
            echo "$id"; return 0
        fi
        [ -n "${pid:-}" ] && ! kill -0 "$pid" 2>/dev/null && return 1
        sleep 0.1
    done
    return 1
}

press() {
    xdotool windowfocus --sync "$1"
    xdotool key "$2"
}

# What runs a command as an unprivileged user when the tests run as root, so that permission bits
# stop the program as they stop a person.
unprivileged=()
if [ "$(id -u)" -eq 0 ]; then
    unprivileged=(setpriv --reuid=65534 --regid=65534 --clear-groups env -u XAUTHORITY HOME=/tmp)
fi
as_user() { "${unprivileged[@]}" "$@"; }

# Starts the program in $work (or in $start_in, with the arguments $start_args) and waits for its
# window ($main). Now and then a fresh X server
# turns away the first client that connects; a program that ended before its window showed is
# started again, twice at most.
start_args=()
start_in=
start() {
    local errors attempt
    errors=$(mktemp)
    for attempt in 1 2 3; do
        (cd "${start_in:-$work}" && exec "${run_as[@]}" "$vorlind" "${start_args[@]}" 2>"$errors") &
        pid=$!
        main=
        for _ in $(seq "$patience"); do
            main=$(xdotool search --onlyvisible --name '^Vorlind 1\.0$' 2>/dev/null | tail -1) || true
            [ -n "$main" ] && break
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        [ -n "$main" ] && { rm -f "$errors"; return 0; }
        kill -0 "$pid" 2>/dev/null && break
        wait "$pid" 2>/dev/null || true
        grep -q "could not connect to display" "$errors" || break
    done
    tail -n 20 "$errors"
    rm -f "$errors"
    fail "the window did not open"
}

# Waits for the program to end and sets $ended to its exit status; in this shell, since only the
# shell that started the program can wait for it.
await_end() {
    ended=0
    for _ in $(seq "$patience"); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    wait "$pid" || ended=$?
    pid=
}

# Waits for the program to end and prints its exit status.
finish() {
    local status=0
    for _ in $(seq "$patience"); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    wait "$pid" || status=$?
    pid=
    echo "$status"
}

stop() {
    if [ -n "${pid:-}" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    pid=
}

# Waits until each file given is sound, as a run repairs them one by one.
expect_repaired() {
    local f
    for f in "$@"; do
        for _ in $(seq "$patience"); do is_sound "$f" && break; sleep 0.1; done
        is_sound "$f" || fail "$(basename "$f") was not repaired: $(fields "$f") vs $(canonical "$f")"
    done
}

# After a run over a copy of the fixtures in $1: every tape that needs it repaired, and the sound
# ones and those that are no tape (sound-*, not-a-tape-*) byte for byte as they were.
expect_fixtures_done() {
    local f name
    for f in "$work"/*.cas "$work"/*.CAS; do
        name=$(basename "$f")
        case "$name" in sound-* | not-a-tape-*) continue ;; esac
        expect_repaired "$f"
    done
    for f in "$work"/sound-* "$work"/not-a-tape-*; do
        cmp -s "$f" "$1/$(basename "$f")" || fail "$(basename "$f") was changed"
    done
}

# The error box comes up; OK on it ends the program with a non-zero status.
expect_error_box_then_end() {
    local box status
    box=$(window '^Vorlind$') || fail "no error box"
    press "$box" Return
    status=$(finish)
    [ "$status" -ne 0 ] || fail "the program ended with status 0 after an error"
}
