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
build=$(cd "${1:?$usage}" && pwd)
page=$(cd "${2:?$usage}" && pwd)
modules=$(cd "${3:?$usage}" && pwd)
rounds=${4:-3}
if ! [[ $rounds =~ ^[1-9][0-9]*$ ]]; then
    echo "compare_with_web.sh: ROUNDS must be a whole number from 1, not \"$rounds\"" >&2
    exit 2
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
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

on_screen() {
    xvfb-run -a -s "-screen 0 1920x1080x24" \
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
declare -A native web
startNative="" startWeb=""
for ((round = 1; round <= rounds; ++round)); do
    startNative+=" $(first_frame_seconds "$linux")"
    line=$(on_screen "$linux" --replay "$tour" --stats | tail -n 1)
    echo "round $round  Linux    $line"
    for k in "${keys[@]}"; do native[$k]+=" $(field "$line" "$k")"; done
    line=$(NODE_PATH=$modules node "$root/bench/tour/web_tour.js" "$page" "$tour" | tail -n 1)
    echo "round $round  browser  $line"
    for k in "${keys[@]}"; do web[$k]+=" $(field "$line" "$k")"; done
    startWeb+=" $(field "$line" first_frame_ms)"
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
ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }'
}
native_line=$(summary native)
web_line=$(summary web)
# shellcheck disable=SC2086
native_start=$(median $startNative)
# shellcheck disable=SC2086
web_start=$(median $startWeb)
echo
echo "median of $rounds rounds:"
echo "tour, Linux:    $native_line"
echo "tour, browser:  $web_line"
mean_native=$(awk -v f="$(field "$native_line" mean_fps)" 'BEGIN { print 1000 / f }')
mean_web=$(awk -v f="$(field "$web_line" mean_fps)" 'BEGIN { print 1000 / f }')
out="mean=$(ratio "$mean_web" "$mean_native")"
for k in p50_ms p90_ms p99_ms; do
    out+=" ${k%_ms}=$(ratio "$(field "$web_line" "$k")" "$(field "$native_line" "$k")")"
done
echo "frame time, browser / Linux: $out"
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
