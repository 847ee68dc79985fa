#!/usr/bin/env bash
# The benchmark tour in the Linux program and in the Windows program under
# wine, side by side on the same machine.
#   bench/tour/compare_with_windows.sh BUILD_DIR WINDOWS_EXE [ROUNDS]
# BUILD_DIR holds the Linux program (app/vantorel), WINDOWS_EXE is the
# unzipped vantorel.exe. ROUNDS (default 3) rounds of: each program started
# with --frames 1 (start-up to its first frame, and out), then replaying the
# tour with --stats, each on its own private 1280x720 Xvfb at
# LP_NUM_THREADS=4. Prints every run's line, the medians over the rounds, and
# the ratios Windows under wine / Linux.
set -euo pipefail
build=$(cd "$1" && pwd)
exe=${2:?usage: compare_with_windows.sh BUILD_DIR WINDOWS_EXE [ROUNDS]}
rounds=${3:-3}
if ! [[ $rounds =~ ^[1-9][0-9]*$ ]]; then
    echo "compare_with_windows.sh: ROUNDS must be a whole number from 1, not \"$rounds\"" >&2
    exit 2
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
tour=$root/bench/tour/tour.vses
linux=$build/app/vantorel
export WINEPREFIX=${WINEPREFIX:-$root/build/windows/wine} WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -f "$WINEPREFIX/system.reg" ] || wine wineboot --init >/dev/null 2>&1

on_screen() {
    xvfb-run -a -s "-screen 0 1280x720x24" \
        env VANTOREL_NO_MESSAGE_BOX=1 LP_NUM_THREADS=4 "$@"
}

# Seconds from the start to the end of a run that draws one frame.
first_frame_seconds() {
    local start end
    start=$(date +%s.%N)
    on_screen "$@" --frames 1 >/dev/null 2>&1
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }'
}

field() {
    tr ' ' '\n' <<<"$1" | sed -n "s/^$2=//p"
}

median() {
    printf '%s\n' "$@" | sort -g |
        awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

keys=(frames mean_fps p50_ms p90_ms p99_ms max_ms)
declare -A native windows
startNative="" startWindows=""
for ((round = 1; round <= rounds; ++round)); do
    startNative+=" $(first_frame_seconds "$linux")"
    startWindows+=" $(first_frame_seconds wine "$exe")"
    line=$(on_screen "$linux" --replay "$tour" --stats | tail -n 1)
    echo "round $round  Linux           $line"
    for k in "${keys[@]}"; do native[$k]+=" $(field "$line" "$k")"; done
    line=$(on_screen wine "$exe" --replay "$tour" --stats 2>/dev/null | tr -d '\r' | tail -n 1)
    echo "round $round  Windows (wine)  $line"
    for k in "${keys[@]}"; do windows[$k]+=" $(field "$line" "$k")"; done
done

summary() {
    local -n values=$1
    local out="" k
    for k in "${keys[@]}"; do
        # shellcheck disable=SC2086
        out+="$k=$(median ${values[$k]}) "
    done
    echo "${out% }"
}
native_line=$(summary native)
windows_line=$(summary windows)
# shellcheck disable=SC2086
native_start=$(median $startNative)
# shellcheck disable=SC2086
windows_start=$(median $startWindows)
echo
echo "median of $rounds rounds:"
echo "tour, Linux:           $native_line"
echo "tour, Windows (wine):  $windows_line"
echo "start-up to the first frame and out (--frames 1): Linux ${native_start} s, Windows (wine) ${windows_start} s"
ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }'
}
mean_native=$(awk -v f="$(field "$native_line" mean_fps)" 'BEGIN { print 1000 / f }')
mean_windows=$(awk -v f="$(field "$windows_line" mean_fps)" 'BEGIN { print 1000 / f }')
out="mean=$(ratio "$mean_windows" "$mean_native")"
for k in p50_ms p90_ms p99_ms; do
    out+=" ${k%_ms}=$(ratio "$(field "$windows_line" "$k")" "$(field "$native_line" "$k")")"
done
echo "frame time, Windows (wine) / Linux: $out; start-up: $(ratio "$windows_start" "$native_start")"
