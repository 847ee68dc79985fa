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
root=$(cd "$(dirname "$0")/../.." && pwd)
screen_size=1280x720
# shellcheck source=bench/tour/comparison.sh
source "$root/bench/tour/comparison.sh"
build=$(cd "$1" && pwd)
rounds=${2:-3}
check_rounds compare_with_plain_gl.sh "$rounds"
tour=$root/bench/tour/tour.vses
vantorel=$build/app/vantorel
player=$build/bench/tour/vantorel_plain_gl_tour
list=$build/bench/tour/tour.drawlist

echo "capturing the tour's draws into $list"
on_screen "$player" capture "$tour" "$list"

run_program() { on_screen "$vantorel" --replay "$tour" --stats; }
run_plain_loop() { on_screen "$player" play "$list"; }
# shellcheck disable=SC2034 # filled through alternate's namerefs
declare -A program plain
alternate "$rounds" Vantorel program run_program "plain loop" plain run_plain_loop

program_line=$(summary program)
plain_line=$(summary plain)
echo
echo "median of $rounds rounds:"
echo "tour, Vantorel:    $program_line"
echo "tour, plain loop:  $plain_line"
echo "frame time, Vantorel / plain loop: $(frame_time_ratios "$program_line" "$plain_line")"
