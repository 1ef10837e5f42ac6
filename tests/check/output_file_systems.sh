#!/usr/bin/env bash
# --wav and --cas writing onto the file systems people carry tapes on: an exFAT stick (blind to
# letter case, without hard links, mounted through FUSE, which cannot rename without replacing)
# and a plain FUSE mount. Each output is written, without and with --force; two tapes whose WAV
# names differ only in letter case give one recording and a refusal, never one lost; nothing
# temporary is left behind; every recording is the one written to an ordinary folder.
# Needs root, /dev/fuse, a loop device, exfat-fuse, exfatprogs and bindfs: skipped without.
# Usage: output_file_systems.sh path/to/vorlind-check SAMPLE.cas SAMPLE.cas SAMPLE.cas
set -euo pipefail

check=$(realpath "$1")
shift
skip() {
    echo "SKIP: $1"
    exit 77
}
[ "$(id -u)" -eq 0 ] || skip "needs root to mount"
[ -c /dev/fuse ] || skip "no /dev/fuse"
for tool in losetup mkfs.exfat mount.exfat-fuse bindfs; do
    command -v "$tool" > /dev/null || skip "no $tool"
done

work=$(mktemp -d)
loop=
cleanup() {
    for m in "$work/exfat" "$work/fuse"; do mountpoint -q "$m" && umount "$m"; done
    [ -n "$loop" ] && losetup -d "$loop"
    rm -rf "$work"
}
trap cleanup EXIT
export VORLIND_JOURNAL=$work/journal.jsonl

mkdir -p "$work/exfat" "$work/fuse" "$work/under" "$work/plain" "$work/a" "$work/b" "$work/c"
truncate -s 64M "$work/image"
mkfs.exfat "$work/image" > /dev/null
loop=$(losetup -f --show "$work/image") || skip "no loop device"
mount.exfat-fuse "$loop" "$work/exfat" 2> /dev/null || skip "exFAT would not mount"
bindfs "$work/under" "$work/fuse" || skip "bindfs would not mount"

cp "$1" "$work/a/GAME.cas"
cp "$2" "$work/b/game.cas"
cp "$3" "$work/c/Other.cas"
tapes=("$work/a" "$work/b" "$work/c")

failures=0
fail() {
    echo "FAIL: $1"
    failures=$((failures + 1))
}
# Runs the checker, and says so where its exit status is not `want`.
expect_status() {
    local want=$1
    shift
    local got=0
    "$check" "$@" > "$work/lines" || got=$?
    [ "$got" -eq "$want" ] || { fail "status $got, not $want: $*"; cat "$work/lines"; }
}

# The recordings as an ordinary folder holds them.
expect_status 0 --wav "$work/plain/wav" "${tapes[@]}"

for fs in exfat fuse; do
    out=$work/$fs
    # Blind to case, GAME.wav and game.wav are one name: the second is refused both times.
    want=0
    [ "$fs" = exfat ] && want=2
    for force in "" --force; do
        expect_status "$want" --wav "$out/wav" $force "${tapes[@]}"
        if [ "$fs" = exfat ]; then
            grep -q "game.cas: error 58: file already exists (recorded in this run from another file)" \
                "$work/lines" || fail "$fs $force: the second GAME.wav not refused: $(cat "$work/lines")"
        fi
    done
    for wav in "$out"/wav/*.wav; do
        name=$(basename "$wav")
        cmp -s "$wav" "$work/plain/wav/$name" || fail "$fs: $name is not the recording written"
    done
    count=$(find "$out/wav" -name '*.wav' | wc -l)
    [ "$count" -eq $((3 - want / 2)) ] || fail "$fs: $count recordings"
    # Read back; again, each file there kept (58); again with --force, each replaced.
    expect_status 0 --cas "$out/cas" "$out/wav"
    expect_status 2 --cas "$out/cas" "$out/wav"
    expect_status 0 --cas "$out/cas" --force "$out/wav"
    [ "$(find "$out/cas" -name '*.cas' | wc -l)" -eq "$count" ] || fail "$fs: not every tape read back"
    leftover=$(find "$out" -name '*.part')
    [ -z "$leftover" ] || fail "$fs: left behind: $leftover"
done

[ "$failures" -eq 0 ] || exit 1
echo "output file systems: exFAT and FUSE, every output written"
