#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for the same time, one after the
# other, each on several processes (libFuzzer's fork mode), and prints the
# executions and coverage each one reached.
#   tools/run_fuzzers.sh BUILD_DIR MINUTES [JOBS]
# BUILD_DIR/fuzzers/*.txt describe the targets (written by CMake). The corpus of
# each target grows in BUILD_DIR/fuzz-corpus/NAME from run to run, seeded from
# its committed seeds; inputs that fail land in BUILD_DIR/fuzz-findings as
# NAME-crash-*, NAME-leak-*, NAME-timeout-* or NAME-oom-*. The exit status is 1
# when any target failed.
set -uo pipefail
build=$(cd "${1:?build folder}" && pwd)
minutes=${2:-10}
jobs=${3:-4}
[[ $minutes =~ ^[0-9]+$ && $minutes -gt 0 ]] || {
    echo "run_fuzzers: MINUTES must be a whole number above 0" >&2
    exit 2
}
[[ $jobs =~ ^[0-9]+$ && $jobs -gt 0 ]] || {
    echo "run_fuzzers: JOBS must be a whole number above 0" >&2
    exit 2
}
shopt -s nullglob
descriptions=("$build"/fuzzers/*.txt)
if [ ${#descriptions[@]} -eq 0 ]; then
    echo "run_fuzzers: no fuzz targets described in $build/fuzzers" >&2
    exit 2
fi
findings=$build/fuzz-findings
mkdir -p "$findings"
summary=()
failed=0

# The last progress line of a fork-mode run: "#EXECS: cov: C ft: F corp: N ...".
progress() {
    grep -E '^#[0-9]+: cov: ' "$1" | tail -n 1
}

for description in "${descriptions[@]}"; do
    name=$(basename "$description" .txt)
    binary=$(awk '$1 == "binary" { print $2 }' "$description")
    max_len=$(awk '$1 == "max_len" { print $2 }' "$description")
    corpus=$build/fuzz-corpus/$name
    log=$build/fuzz-logs/$name.log
    mkdir -p "$corpus" "$(dirname "$log")"
    # Seeds are copied in under their own names; inputs the fuzzer kept stay.
    while read -r seed; do
        if [ -d "$seed" ]; then
            find "$seed" -maxdepth 1 -type f -exec cp -n -t "$corpus" {} +
        elif [ -f "$seed" ]; then
            cp -n -t "$corpus" "$seed"
        fi
    done < <(awk '$1 == "seed" { sub(/^seed /, ""); print }' "$description")
    echo "run_fuzzers: $name for $minutes min on $jobs processes (inputs up to $max_len bytes)"
    "$binary" -fork="$jobs" -max_total_time=$((minutes * 60)) -max_len="$max_len" \
        -rss_limit_mb=2048 -timeout=30 -artifact_prefix="$findings/$name-" \
        "$corpus" >"$log" 2>&1
    status=$?
    line=$(progress "$log")
    execs=$(sed -E 's/^#([0-9]+):.*/\1/' <<<"$line")
    cov=$(sed -E 's/.* cov: ([0-9]+).*/\1/' <<<"$line")
    ft=$(sed -E 's/.* ft: ([0-9]+).*/\1/' <<<"$line")
    corp=$(sed -E 's/.* corp: ([0-9]+).*/\1/' <<<"$line")
    # Fork mode goes on after an out-of-memory input or a time-out: those count too.
    problems=$(sed -nE 's/.* oom\/timeout\/crash: ([0-9]+\/[0-9]+\/[0-9]+).*/\1/p' <<<"$line")
    verdict=ok
    if [ $status -ne 0 ] || [[ -n $problems && $problems != 0/0/0 ]]; then
        verdict="FAILED (exit $status, oom/timeout/crash ${problems:-?}), see $log and $findings"
        failed=1
    fi
    summary+=("$(printf '%-24s %14s %10s %10s %8s  %s' "$name" "${execs:-?}" "${cov:-?}" \
        "${ft:-?}" "${corp:-?}" "$verdict")")
done

printf '\n%-24s %14s %10s %10s %8s  %s\n' target executions coverage features corpus result
printf '%s\n' "${summary[@]}"
exit $failed
