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
root=$(cd "$(dirname "$0")/../.." && pwd)
screen_size=1280x720
# shellcheck source=bench/tour/comparison.sh
source "$root/bench/tour/comparison.sh"
build=$(cd "$1" && pwd)
exe=${2:?usage: compare_with_windows.sh BUILD_DIR WINDOWS_EXE [ROUNDS]}
rounds=${3:-3}
check_rounds compare_with_windows.sh "$rounds"
tour=$root/bench/tour/tour.vses
linux=$build/app/vantorel
export WINEPREFIX=${WINEPREFIX:-$root/build/windows/wine} WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -f "$WINEPREFIX/system.reg" ] || wine wineboot --init >/dev/null 2>&1

startNative="" startWindows=""
before_round() {
    startNative+=" $(first_frame_seconds "$linux")"
    startWindows+=" $(first_frame_seconds wine "$exe")"
}
run_linux() { on_screen "$linux" --replay "$tour" --stats; }
run_windows() { on_screen wine "$exe" --replay "$tour" --stats 2>/dev/null | tr -d '\r'; }
# shellcheck disable=SC2034 # filled through alternate's namerefs
declare -A native windows
alternate "$rounds" Linux native run_linux "Windows (wine)" windows run_windows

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
echo "frame time, Windows (wine) / Linux: $(frame_time_ratios "$windows_line" "$native_line");" \
    "start-up: $(ratio "$windows_start" "$native_start")"
