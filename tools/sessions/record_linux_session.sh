#!/usr/bin/env bash
# Records tests/sessions/linux.vses, the session every target replays
# (tests/windows, tests/web, tests/e2e): the real Linux program on a private
# 1920 x 1080 Xvfb screen, driven with xdotool through every behaviour, the
# movement keys, the mouse and its wheel, and H, P, T, M, + and -, ended with
# ESC. Usage: tools/sessions/record_linux_session.sh [PROGRAM [OUTPUT]]
# (default build/default/app/vantorel and tests/sessions/linux.vses).
set -euo pipefail
cd "$(dirname "$0")/../.."
program=${1:-build/default/app/vantorel}
output=${2:-tests/sessions/linux.vses}
[ -x "$program" ] || { echo "no program at $program: build the default preset first" >&2; exit 1; }
if [ -z "${VANTOREL_RECORDING_DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" env VANTOREL_RECORDING_DISPLAY=1 "$0" "$program" "$output"
fi

"$program" --record "$output" &
pid=$!
window=$(xdotool search --sync --onlyvisible --name '^Vantorel$' | head -n1)
xdotool windowfocus --sync "$window"
sleep 1

hold() { # KEY SECONDS
    xdotool keydown "$1"
    sleep "$2"
    xdotool keyup "$1"
}
tap() { xdotool key "$@"; sleep 0.2; }
mouse() { # DX DY, ten steps
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove_relative -- "$1" "$2"
        sleep 0.03
    done
}

# Orbit (the start): the mouse, the wheel both ways, free orbiting and roll.
mouse 12 4
xdotool click 4 click 4 click 4; sleep 0.2
xdotool click 5 click 5; sleep 0.2
tap space
hold a 0.4
hold d 0.3
tap BackSpace
tap space
# The pages and the settings.
tap h
tap h
tap p
tap t
tap m
mouse -6 3
tap m
tap plus
tap plus
tap minus
# First Person: movement and looking around.
tap 1
hold w 0.6
hold a 0.3
hold s 0.3
hold d 0.3
hold e 0.3
hold q 0.3
mouse 10 -5
xdotool click 2; sleep 0.2
# Spectator.
tap 2
hold w 0.5
mouse -8 6
hold Up 0.3
# Flight: yaw, pitch and roll, climbing, levelling.
tap 3
hold w 0.5
hold a 0.3
hold d 0.3
mouse 6 8
hold e 0.3
tap BackSpace
# Back to Orbit, the colour map and parallax back on.
tap 4
mouse -10 -3
tap t
tap p
xdotool key Escape
wait "$pid"
echo "recorded $output"
