#!/usr/bin/env bash
# Runs the program once without a display: a private Xvfb screen (1920x1080x24),
# the program started from the repository root, a screenshot of its window after
# a few seconds, then a close request as a window manager's close button sends
# (or the Escape key where the tests' close helper was not built).
#   bash tools/run_headless.sh <program> [screenshot.png]
# The screenshot goes to build/headless-run.png unless named. The script's exit
# code is the program's (or 1 when it could not be run or did not end).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:?usage: run_headless.sh <program> [screenshot.png]}
shot=${2:-$root/build/headless-run.png}
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
closer=$(dirname "$program")/../tests/e2e/vantorel_close_window

say() { printf 'run_headless: %s\n' "$*"; }

server=""
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    [ -n "$server" ] && kill "$server" 2>/dev/null || true
    rm -f "${numberfile:-}"
}
trap cleanup EXIT

# Xvfb writes the display number it picked to the descriptor it is given.
numberfile=$(mktemp)
exec 3>"$numberfile"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
server=$!
exec 3>&-
for _ in $(seq 100); do
    [ -s "$numberfile" ] && break
    sleep 0.1
done
[ -s "$numberfile" ] || { say "Xvfb did not start"; exit 1; }
export DISPLAY=:$(head -n1 "$numberfile")
unset WAYLAND_DISPLAY
say "Xvfb on $DISPLAY"

# Nobody can click an error box here: the program prints its text instead.
cd "$root"
VANTOREL_NO_MESSAGE_BOX=1 "$program" &
pid=$!

window=""
for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    window=$(xdotool search --onlyvisible --name '^Vantorel$' 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done

if [ -n "$window" ]; then
    sleep 3
    mkdir -p "$(dirname "$shot")"
    if import -window "$window" "$shot"; then
        say "screenshot of the window saved to $shot"
    else
        say "could not take the screenshot"
    fi
    # The tests' build has the close-button helper; the program's build alone
    # (./setup.sh run) closes with the Escape key instead.
    if [ -x "$closer" ]; then
        "$closer" Vantorel || say "the close request could not be sent"
    else
        # Held for a moment, so that one of the program's once-per-frame
        # keyboard reads sees it down.
        say "pressing Escape"
        xdotool windowfocus --sync "$window" keydown Escape sleep 0.5 keyup Escape || true
    fi
else
    say "no window appeared"
fi

code=1
for _ in $(seq 150); do
    if ! kill -0 "$pid" 2>/dev/null; then
        set +e
        wait "$pid"
        code=$?
        set -e
        pid=""
        break
    fi
    sleep 0.1
done
if [ -n "$pid" ]; then
    say "the program did not end; stopping it"
    exit 1
fi
say "the program exited with code $code"
exit "$code"
