#!/usr/bin/env bash
# The benchmark tour in the program and in the plain-OpenGL loop, side by side.
#   bench/tour/compare_with_plain_gl.sh BUILD_DIR [ROUNDS]
# Captures the tour's draws once (the program replaying the tour with the draw
# capture on), then runs ROUNDS (default 3) rounds of: the program replaying
# the tour with --stats, then the plain loop playing the captured draws, each
# on its own private 1280x720 Xvfb at LP_NUM_THREADS=4. Prints every run's
# line, the medians over the rounds, and the ratios of the frame times
# (Vantorel / plain loop; above 1 is what the program costs beyond its draws).
set -euo pipefail
build=$(cd "$1" && pwd)
rounds=${2:-3}
if ! [[ $rounds =~ ^[1-9][0-9]*$ ]]; then
    echo "compare_with_plain_gl.sh: ROUNDS must be a whole number from 1, not \"$rounds\"" >&2
    exit 2
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
tour=$root/bench/tour/tour.vses
vantorel=$build/app/vantorel
player=$build/bench/tour/vantorel_plain_gl_tour
list=$build/bench/tour/tour.drawlist

on_screen() {
    xvfb-run -a -s "-screen 0 1280x720x24" \
        env VANTOREL_NO_MESSAGE_BOX=1 LP_NUM_THREADS=4 "$@"
}

# The value of KEY in a statistics line: frames=998 mean_fps=35.8 p50_ms=15.9 ...
field() {
    tr ' ' '\n' <<<"$1" | sed -n "s/^$2=//p"
}

median() {
    printf '%s\n' "$@" | sort -g |
        awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "capturing the tour's draws into $list"
on_screen "$player" capture "$tour" "$list"

keys=(frames mean_fps p50_ms p90_ms p99_ms max_ms)
declare -A program plain
for ((round = 1; round <= rounds; ++round)); do
    line=$(on_screen "$vantorel" --replay "$tour" --stats | tail -n 1)
    echo "round $round  Vantorel    $line"
    for k in "${keys[@]}"; do program[$k]+=" $(field "$line" "$k")"; done
    line=$(on_screen "$player" play "$list" | tail -n 1)
    echo "round $round  plain loop  $line"
    for k in "${keys[@]}"; do plain[$k]+=" $(field "$line" "$k")"; done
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
program_line=$(summary program)
plain_line=$(summary plain)
echo
echo "median of $rounds rounds:"
echo "tour, Vantorel:    $program_line"
echo "tour, plain loop:  $plain_line"
ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }'
}
mean_program=$(awk -v f="$(field "$program_line" mean_fps)" 'BEGIN { print 1000 / f }')
mean_plain=$(awk -v f="$(field "$plain_line" mean_fps)" 'BEGIN { print 1000 / f }')
out="mean=$(ratio "$mean_program" "$mean_plain")"
for k in p50_ms p90_ms p99_ms; do
    out+=" ${k%_ms}=$(ratio "$(field "$program_line" "$k")" "$(field "$plain_line" "$k")")"
done
echo "frame time, Vantorel / plain loop: $out"
