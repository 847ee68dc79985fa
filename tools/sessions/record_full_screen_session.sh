#!/usr/bin/env bash
# Records tests/sessions/linux-full-screen.vses: the real Linux program on a
# private 1920 x 1080 Xvfb screen, driven with xdotool into full screen
# (Alt+Enter), the help page and the mouse there, and back, ended with ESC;
# the page replays it without asking the browser for full screen
# (tests/web). Usage: tools/sessions/record_full_screen_session.sh [PROGRAM [OUTPUT]]
set -euo pipefail
cd "$(dirname "$0")/../.."
program=${1:-build/default/app/vantorel}
output=${2:-tests/sessions/linux-full-screen.vses}
[ -x "$program" ] || { echo "no program at $program: build the default preset first" >&2; exit 1; }
if [ -z "${VANTOREL_RECORDING_DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" env VANTOREL_RECORDING_DISPLAY=1 "$0" "$program" "$output"
fi

"$program" --record "$output" &
pid=$!
window=$(xdotool search --sync --onlyvisible --name '^Vantorel$' | head -n1)
xdotool windowfocus --sync "$window"
sleep 1
xdotool mousemove_relative -- 30 10
sleep 0.3
xdotool key alt+Return
sleep 1.5
xdotool mousemove_relative -- 30 10
sleep 0.3
xdotool key h
sleep 0.5
xdotool key alt+Return
sleep 1.5
xdotool key Escape
wait "$pid"
echo "recorded $output"
