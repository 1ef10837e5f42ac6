#!/usr/bin/env bash
# The built program reads a FLAC, a 64 kbps MP3 and an Ogg Vorbis of a tape's recording back
# into the very file it reads from the WAV: natively, and the Windows program under Wine (with
# the system's own MP3 codec). The encoders are the host's: skipped without them.
# Usage: compressed_recordings.sh SAMPLE.cas program [runner...]
#   runner: what starts the program (the Wine wrapper for the Windows one); paths given to it
#   are host paths, which Wine's drive Z: maps.
set -euo pipefail

sample=$(realpath "$1")
shift
program=("$@")
for tool in flac lame oggenc; do
    command -v "$tool" > /dev/null || { echo "SKIP: no $tool"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VORLIND_JOURNAL=$work/journal.jsonl
native() {  # a host path as the program takes it
    if [[ "${program[-1]}" == *.exe ]]; then
        echo "Z:${1//\//\\}"
    else
        echo "$1"
    fi
}

mkdir "$work/tape" "$work/wav" "$work/flac" "$work/mp3" "$work/ogg"
cp "$sample" "$work/tape/GAME.cas"
"${program[@]}" --wav "$(native "$work/tape")" "$(native "$work/tape/GAME.cas")" > /dev/null
flac -s -8 -o "$work/tape/GAME.flac" "$work/tape/GAME.wav"
lame --quiet -b 64 "$work/tape/GAME.wav" "$work/tape/GAME.mp3"
oggenc -Q -q 3 -o "$work/tape/GAME.ogg" "$work/tape/GAME.wav"

status=0
for kind in wav flac mp3 ogg; do
    out=$("${program[@]}" --cas "$(native "$work/$kind")" "$(native "$work/tape/GAME.$kind")" | tr -d '\r')
    echo "$out"
    case "$out" in
    "read "*"1 recording: 1 file read") ;;
    *) echo "FAIL: the $kind recording did not read whole"; status=1 ;;
    esac
done
for kind in flac mp3 ogg; do
    cmp "$work/wav/GAME.cas" "$work/$kind/GAME.cas" || { echo "FAIL: $kind differs"; status=1; }
done
exit $status
