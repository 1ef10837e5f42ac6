# Drives the built program from outside under a real X server, as a person would. Sourced by the
# end-to-end scripts; expects $vorlind and $work to be set.

fail() { echo "FAIL: $*"; exit 1; }

# The five size fields of a file, and what they must be for its length.
fields() { echo $(od -An -tu1 -j2 -N3 "$1") $(od -An -tu1 -j130 -N2 "$1"); }
canonical() {
    local n p b
    n=$(stat -c %s "$1"); p=$((n - 144)); b=$((n / 128))
    echo $((b % 256)) $((b / 256)) $((n % 128)) $((p % 256)) $((p / 256))
}
is_sound() { [ "$(fields "$1")" = "$(canonical "$1")" ]; }

# Waits for a top-level window whose title matches, and prints its id. $patience: tenths of a
# second to wait.
patience=100
window() {
    local id
    for _ in $(seq "$patience"); do
        if id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1) && [ -n "$id" ]; then
            echo "$id"; return 0
        fi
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

# Starts the program in $work and waits for its window ($main).
start() {
    (cd "$work" && exec "${run_as[@]}" "$vorlind" 2>/dev/null) &
    pid=$!
    main=$(window '^Vorlind 1\.0$') || fail "the window did not open"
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
