# shellcheck shell=bash
# What the three comparisons (compare_with_plain_gl.sh, compare_with_windows.sh,
# compare_with_web.sh) share: the rounds that alternate two runs of the tour,
# the statistics lines they record, medians and ratios. Sourced, not run;
# set screen_size (e.g. 1280x720) first.

# Refuses ROUNDS that is not a whole number from 1 (the script's name first).
check_rounds() {
    if ! [[ $2 =~ ^[1-9][0-9]*$ ]]; then
        echo "$1: ROUNDS must be a whole number from 1, not \"$2\"" >&2
        exit 2
    fi
}

# Runs a command on its own private Xvfb of screen_size, at LP_NUM_THREADS=4.
on_screen() {
    # shellcheck disable=SC2154 # set by the script that sources this file
    xvfb-run -a -s "-screen 0 ${screen_size}x24" \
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

# The value of KEY in a statistics line: frames=998 mean_fps=35.8 p50_ms=15.9 ...
field() {
    tr ' ' '\n' <<<"$1" | sed -n "s/^$2=//p"
}

median() {
    printf '%s\n' "$@" | sort -g |
        awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# A over B to two places (0 when B is 0).
ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }'
}

# The statistics every line has, in the order they are shown.
keys=(frames mean_fps p50_ms p90_ms p99_ms max_ms)

# Adds every KEY=VALUE of LINE to the associative array named ARRAY
# (ARRAY[KEY] gathers the values of all rounds, blank-separated).
record() {
    local -n gathered=$1
    local word
    for word in $2; do
        [[ $word == *=* ]] && gathered[${word%%=*}]+=" ${word#*=}"
    done
    return 0
}

# ROUNDS rounds of: before_round ROUND when the caller defines it, RUN_A, then
# RUN_B (functions printing the run's statistics line last). Each line is
# shown with its round and label and recorded into its array.
#   alternate ROUNDS LABEL_A ARRAY_A RUN_A LABEL_B ARRAY_B RUN_B
alternate() {
    local rounds=$1 round line width=${#2}
    [ ${#5} -gt "$width" ] && width=${#5}
    for ((round = 1; round <= rounds; ++round)); do
        if declare -F before_round >/dev/null; then before_round "$round"; fi
        line=$("$4" | tail -n 1)
        printf 'round %s  %-*s  %s\n' "$round" "$width" "$2" "$line"
        record "$3" "$line"
        line=$("$7" | tail -n 1)
        printf 'round %s  %-*s  %s\n' "$round" "$width" "$5" "$line"
        record "$6" "$line"
    done
}

# The medians over the rounds of ARRAY, as a statistics line.
summary() {
    local -n values=$1
    local out="" k
    for k in "${keys[@]}"; do
        # shellcheck disable=SC2086
        out+="$k=$(median ${values[$k]}) "
    done
    echo "${out% }"
}

# The frame times of summary line A over those of summary line B:
# "mean=R p50=R p90=R p99=R" (the mean from mean_fps).
frame_time_ratios() {
    local mean_a mean_b out k
    mean_a=$(awk -v f="$(field "$1" mean_fps)" 'BEGIN { print 1000 / f }')
    mean_b=$(awk -v f="$(field "$2" mean_fps)" 'BEGIN { print 1000 / f }')
    out="mean=$(ratio "$mean_a" "$mean_b")"
    for k in p50_ms p90_ms p99_ms; do
        out+=" ${k%_ms}=$(ratio "$(field "$1" "$k")" "$(field "$2" "$k")")"
    done
    echo "$out"
}
