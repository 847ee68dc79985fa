#!/usr/bin/env bash
# The benchmark tour in the Linux program and in the Windows program under
# wine, side by side on the same machine.
#   bench/tour/compare_with_windows.sh BUILD_DIR WINDOWS_EXE [ROUNDS]
# BUILD_DIR holds the Linux program (app/vantorel), WINDOWS_EXE is the
# unzipped vantorel.exe. ROUNDS (default 3) rounds of: each program's
# start-up, under openbox on a private 1280x720 Xvfb (a desktop has a window
# manager, and wine waits for one before it lets a program end), timed from
# the start to its first frame and to its exit; then each replaying the tour
# with --stats on its own private 1280x720 Xvfb, at LP_NUM_THREADS=4 both.
# Prints every run's line, the medians over the rounds, and the ratios
# Windows under wine / Linux.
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
# shellcheck source=tools/windows/wine_environment.sh
source "$root/tools/windows/wine_environment.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/vantorel-bench-windows.XXXXXX")
trap 'rm -rf "$work"' EXIT

# wine with the project's prefix and private home; the Linux program keeps
# the real home (its font cache).
on_wine() { (wine_environment "$root" && "$@"); }
# shellcheck disable=SC2016 # expanded by the inner shell, in wine's environment
on_wine bash -c '[ -f "$WINEPREFIX/system.reg" ] || wine wineboot --init >/dev/null 2>&1'

# Runs a command under openbox on a private Xvfb, once openbox owns the
# screen.
under_openbox() {
    # shellcheck disable=SC2016 # the inner shell's own variables
    xvfb-run -a -s "-screen 0 ${screen_size}x24" bash -c '
        openbox >/dev/null 2>&1 &
        wm=$!
        for _ in $(seq 100); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
            sleep 0.05
        done
        env VANTOREL_NO_MESSAGE_BOX=1 LP_NUM_THREADS=4 "$@"
        status=$?
        kill "$wm" 2>/dev/null
        exit "$status"' start-up "$@"
}

# "FIRST END": seconds from the program's start to its first frame and to
# its exit, for a run that draws one frame. The first frame's moment is when
# its screenshot (--screenshot 1:PATH) was written: the PNG's modification
# time, so the clock is the file system's on both sides and includes reading
# back and writing the 640x360 picture, a few milliseconds.
start_up_seconds() {
    local shot=$work/first_frame.png start end
    rm -f "$shot"
    start=$(date +%s.%N)
    under_openbox "$@" --frames 1 --screenshot "1:$shot" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    if [ ! -f "$shot" ]; then
        echo "compare_with_windows.sh: $* drew no first frame" >&2
        exit 1
    fi
    awk -v a="$start" -v f="$(stat -c %.9Y "$shot")" -v b="$end" \
        'BEGIN { printf "%.2f %.2f", f - a, b - a }'
}

firstNative="" firstWindows="" endNative="" endWindows=""
before_round() {
    local first end
    read -r first end <<<"$(start_up_seconds "$linux")"
    echo "round $1  Linux           start-up: first frame ${first} s, exit ${end} s"
    firstNative+=" $first" endNative+=" $end"
    read -r first end <<<"$(on_wine start_up_seconds wine "$exe")"
    echo "round $1  Windows (wine)  start-up: first frame ${first} s, exit ${end} s"
    firstWindows+=" $first" endWindows+=" $end"
}
run_linux() { on_screen "$linux" --replay "$tour" --stats; }
run_windows() { on_wine on_screen wine "$exe" --replay "$tour" --stats 2>/dev/null | tr -d '\r'; }
# shellcheck disable=SC2034 # filled through alternate's namerefs
declare -A native windows
alternate "$rounds" Linux native run_linux "Windows (wine)" windows run_windows

native_line=$(summary native)
windows_line=$(summary windows)
# shellcheck disable=SC2086
native_start=$(median $firstNative)
# shellcheck disable=SC2086
windows_start=$(median $firstWindows)
# shellcheck disable=SC2086
native_end=$(median $endNative)
# shellcheck disable=SC2086
windows_end=$(median $endWindows)
echo
echo "median of $rounds rounds:"
echo "tour, Linux:           $native_line"
echo "tour, Windows (wine):  $windows_line"
echo "start-up to the first frame (under openbox): Linux ${native_start} s, Windows (wine) ${windows_start} s"
echo "start-up to the exit of --frames 1 (under openbox): Linux ${native_end} s, Windows (wine) ${windows_end} s"
echo "frame time, Windows (wine) / Linux: $(frame_time_ratios "$windows_line" "$native_line");" \
    "start-up: $(ratio "$windows_start" "$native_start")"
