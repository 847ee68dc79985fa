#!/usr/bin/env bash
# The benchmark tour in the Linux program and in the browser build's page,
# side by side on the same machine, both with a 960x540 window.
#   bench/tour/compare_with_web.sh BUILD_DIR PAGE_DIR NODE_MODULES [ROUNDS]
# BUILD_DIR holds the Linux program (app/vantorel) and the tour's generator
# (tools/bench_tour/vantorel_bench_tour), PAGE_DIR the page (build/web),
# NODE_MODULES puppeteer-core (build/web-test/node_modules). The tour is
# written for a 1920x1080 screen (the window, half of it, is the size
# web_tour.js gives the page's canvas) into BUILD_DIR/bench/tour/tour_1920x1080.vses. ROUNDS (default 3)
# rounds of: the Linux program started with --frames 1 (start-up to its first
# frame, and out), the Linux program replaying the tour with --stats on its
# own private 1920x1080 Xvfb at LP_NUM_THREADS=4, then the page replaying it
# in headless Chromium (bench/tour/web_tour.js: WebGL 2 on SwiftShader, the
# normal GPU compositor, one frame per animation frame). Prints
# every run's line, the medians over the rounds, the ratios page / Linux, the
# page's time from navigation to its first frame, and the download's size.
set -euo pipefail
usage="usage: compare_with_web.sh BUILD_DIR PAGE_DIR NODE_MODULES [ROUNDS]"
root=$(cd "$(dirname "$0")/../.." && pwd)
screen_size=1920x1080
# shellcheck source=bench/tour/comparison.sh
source "$root/bench/tour/comparison.sh"
build=$(cd "${1:?$usage}" && pwd)
page=$(cd "${2:?$usage}" && pwd)
modules=$(cd "${3:?$usage}" && pwd)
rounds=${4:-3}
check_rounds compare_with_web.sh "$rounds"
linux=$build/app/vantorel
mkdir -p "$build/bench/tour"
tour=$build/bench/tour/tour_1920x1080.vses
"$build/tools/bench_tour/vantorel_bench_tour" "$tour" --screen 1920x1080
for f in vantorel.js vantorel.wasm vantorel.data index.html page_canvas.js; do
    if [ ! -f "$page/$f" ]; then
        echo "compare_with_web.sh: $page/$f is missing: build the web preset first" >&2
        exit 1
    fi
done

startNative=""
before_round() { startNative+=" $(first_frame_seconds "$linux")"; }
run_linux() { on_screen "$linux" --replay "$tour" --stats; }
run_page() { NODE_PATH=$modules node "$root/bench/tour/web_tour.js" "$page" "$tour"; }
# shellcheck disable=SC2034 # filled through alternate's namerefs
declare -A native web
alternate "$rounds" Linux native run_linux browser web run_page

native_line=$(summary native)
web_line=$(summary web)
# shellcheck disable=SC2086
native_start=$(median $startNative)
# shellcheck disable=SC2086
web_start=$(median ${web[first_frame_ms]}) # the page's line carries its start-up
echo
echo "median of $rounds rounds:"
echo "tour, Linux:    $native_line"
echo "tour, browser:  $web_line"
echo "frame time, browser / Linux: $(frame_time_ratios "$web_line" "$native_line")"
echo "start-up: the page from navigation to its first frame ${web_start} ms; Linux from start to" \
    "the end of a one-frame run (--frames 1) ${native_start} s"

# The download: each file as sent gzipped (gzip -9), and the total.
total=0 total_gz=0 sizes=""
for f in vantorel.wasm vantorel.js vantorel.data index.html page_canvas.js; do
    raw=$(stat -c %s "$page/$f")
    gz=$(gzip -9 -c "$page/$f" | wc -c)
    total=$((total + raw)) total_gz=$((total_gz + gz))
    sizes+=" $f=$(awk -v b="$gz" 'BEGIN { printf "%.2f", b / 1000000 }')"
done
mb() { awk -v b="$1" 'BEGIN { printf "%.2f", b / 1000000 }'; }
echo "download, gzipped MB:$sizes total=$(mb "$total_gz") (unpacked $(mb "$total")); goal under 10"
