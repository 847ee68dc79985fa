#!/usr/bin/env bash
# Runs every test program of a build (its test_programs.txt) with all its
# cases in one process, in a random order, three times over
# (--gtest_shuffle --gtest_repeat=3), where ctest runs one case per process:
# a case that leans on what another left behind, or on running first, fails
# here. The end-to-end programs are left out: each of their cases starts the
# real program afresh, and three more runs of them would cost most of CI's
# time. Programs that show windows on the shared display run one at a time
# after the others. The display tests need an X display (DISPLAY).
# Usage: tools/run_shuffled.sh BUILD_DIR [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.." # the tests' working directory, as under ctest
build=$(cd "$1" && pwd)
jobs=${2:-$(nproc)}
list=$build/test_programs.txt
[ -f "$list" ] || { echo "shuffled: $list is missing (configure $build with BUILD_TESTING=ON)" >&2; exit 2; }
logs=$build/shuffled
rm -rf "$logs"
mkdir -p "$logs"

# Runs one program; its output goes to logs/NAME.log, shown when it fails.
run_one() {
    local program=$1 log
    log=$logs/$(basename "$program").log
    if "$program" --gtest_shuffle --gtest_repeat=3 >"$log" 2>&1; then
        echo "shuffled: passed $(basename "$program")"
    else
        echo "shuffled: FAILED $(basename "$program") ($log):"
        grep -E "Randomizing|FAILED|Failure|Expected|Which is|Value of|Actual" "$log" | head -n 40
        return 1
    fi
}
export -f run_one
export logs

# "PATH together|alone|unshuffled LABEL,LABEL [WHY]" a line; e2e and fuzz
# programs left out, and those marked NOT_SHUFFLED (said here, with why).
while read -r program kind labels why; do
    if [ "$kind" = unshuffled ] && ! [[ $labels =~ (^|,)(e2e|fuzz)(,|$) ]]; then
        echo "shuffled: LEFT OUT $(basename "$program"): $why"
    fi
done <"$list"
mapfile -t together < <(awk '$2 == "together" && $3 !~ /(^|,)(e2e|fuzz)(,|$)/ { print $1 }' "$list")
mapfile -t alone < <(awk '$2 == "alone" && $3 !~ /(^|,)(e2e|fuzz)(,|$)/ { print $1 }' "$list")
status=0
# shellcheck disable=SC2016 # $1 is the inner shell's
printf '%s\n' "${together[@]}" | xargs -r -P "$jobs" -I{} bash -c 'run_one "$1"' _ {} || status=1
for program in "${alone[@]}"; do
    run_one "$program" || status=1
done
if [ "$status" -ne 0 ]; then
    echo "shuffled: some programs fail with their cases together or in another order (above)"
    exit 1
fi
echo "shuffled: $((${#together[@]} + ${#alone[@]})) programs pass with every case in one process, shuffled, three times"
