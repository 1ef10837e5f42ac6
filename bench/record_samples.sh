#!/usr/bin/env bash
# Recording a folder of tapes: vorlind-check --wav once over the folder, against MAME's castool
# (Debian's mame-tools) run once per file, as its users run it. Each is run RUNS times, one after
# the other; the wall-clock seconds of every run are printed, then the medians and their ratio.
# Usage: bench/record_samples.sh path/to/vorlind-check FOLDER [RUNS]
set -euo pipefail
checker=$(realpath "$1")
folder=$(realpath "$2")
runs=${3:-7}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export VORLIND_JOURNAL=$out/repairs.jsonl

seconds() {  # the wall-clock seconds of one run of the command
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", (e - s) / 1e9 }'
}
converter() {
    mkdir -p "$out/castool"
    for f in "$folder"/*.[cC][aA][sS]; do
        castool convert tvc64 "$f" "$out/castool/$(basename "${f%.*}").wav"
    done
}
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

vorlind=() theirs=()
for _ in $(seq "$runs"); do
    vorlind+=("$(seconds "$checker" --wav "$out/vorlind" --force "$folder")")
    theirs+=("$(seconds converter)")
done
v=$(printf '%s\n' "${vorlind[@]}" | median)
c=$(printf '%s\n' "${theirs[@]}" | median)
echo "vorlind-check --wav: ${vorlind[*]} s (median $v)"
echo "castool per file:    ${theirs[*]} s (median $c)"
awk -v v="$v" -v c="$c" 'BEGIN { printf "ratio: %.2f\n", v / c }'
