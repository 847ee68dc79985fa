#!/usr/bin/env bash
# Soak run: the real program for MINUTES on a private Xvfb with a window
# manager (openbox), under random input over every key binding, mouse motion,
# buttons and wheel, Alt+Enter and focus losses (minimise, then activate).
# Resident memory is sampled every 10 s. At the end the program must still
# answer (a key changes the picture) and exit 0 on ESC.
#   bash tools/soak/soak.sh PROGRAM [MINUTES]
# Fails (exit 1) when the memory at the end is more than 10 % above the sample
# taken after the first tenth of the run, when the program crashes, hangs or
# stops taking keys, when a sanitizer reports anything, or when the window
# hides itself again after it was activated.
# SOAK_SEED=N repeats a run's input; SOAK_LOG=path keeps the program's output.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
program=${1:?usage: soak.sh PROGRAM [MINUTES]}
minutes=${2:-10}
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
seed=${SOAK_SEED:-$(( $(date +%s) % 32768 ))}
RANDOM=$seed
workdir=$(mktemp -d /tmp/vantorel-soak-XXXXXX)
log=${SOAK_LOG:-$workdir/program.log}

say() { printf 'soak: %s\n' "$*"; }
failures=()
fail() { failures+=("$*"); say "FAIL: $*"; }

server="" wm="" pid=""
cleanup() {
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
    [ -n "$wm" ] && kill "$wm" 2>/dev/null
    [ -n "$server" ] && kill "$server" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$workdir"
}
trap cleanup EXIT

# --- the private screen and its window manager ---------------------------
exec 3>"$workdir/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
server=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$workdir/display" ] && break; sleep 0.1; done
[ -s "$workdir/display" ] || { say "Xvfb did not start"; exit 1; }
export DISPLAY=:$(head -n1 "$workdir/display")
unset WAYLAND_DISPLAY
openbox >/dev/null 2>&1 &
wm=$!
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done

# --- the program ------------------------------------------------------------
cd "$root"
say "$program for $minutes min on $DISPLAY under openbox, seed $seed"
VANTOREL_NO_MESSAGE_BOX=1 "$program" >"$log" 2>&1 &
pid=$!
window=""
for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    window=$(xdotool search --onlyvisible --name '^Vantorel$' 2>/dev/null | head -n1)
    [ -n "$window" ] && break
    sleep 0.1
done
if [ -z "$window" ]; then
    say "no window appeared; program output:"; tail -n 20 "$log"; exit 1
fi
sleep 2

alive() { kill -0 "$pid" 2>/dev/null; }
rss_mb() { awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status" 2>/dev/null; }
hidden() { xprop -id "$window" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_HIDDEN; }
# W windowed, F full screen (the full-screen back buffer alone is some 70 MB
# more, so only samples taken in the same mode are compared).
mode() {
    xdotool getwindowgeometry "$window" 2>/dev/null | grep -q 'Geometry: 1920x1080' && echo F || echo W
}

# Every binding but ESC (which ends the program; it is pressed at the end).
keys=(BackSpace space 1 2 3 4 h p t equal KP_Add minus KP_Subtract period comma m
      Up w Down s Right d Left a e Prior q Next)
pick() { local -n list=$1; echo "${list[RANDOM % ${#list[@]}]}"; }
hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; }

random_input() {
    case $((RANDOM % 10)) in
    0 | 1 | 2) xdotool key "$(pick keys)" ;;
    3 | 4) hold "$(pick keys)" "0.$((RANDOM % 9 + 1))" ;;
    5 | 6) xdotool mousemove_relative -- $((RANDOM % 201 - 100)) $((RANDOM % 201 - 100)) ;;
    7) xdotool click $((RANDOM % 3 + 1)) ;;
    8) xdotool click $((RANDOM % 2 + 4)) ;; # wheel away from / towards the user
    9) xdotool mousedown 2; sleep 0.1; xdotool mouseup 2 ;;
    esac
}

toggle_full_screen() {
    xdotool keydown alt keydown Return; sleep 0.15; xdotool keyup Return keyup alt
}

# Minimise, wait, activate; then the window must stay shown by itself.
focus_loss() {
    xdotool windowminimize "$window"
    sleep $((RANDOM % 3 + 1))
    xdotool windowactivate "$window" 2>/dev/null
    sleep 2
    if hidden; then
        fail "the window hid itself again within 2 s of being activated (focus loss $focus_losses)"
        xdotool windowactivate "$window" 2>/dev/null
    fi
}

# --- the run ------------------------------------------------------------------
duration=$((minutes * 60))
start=$(date +%s)
next_sample=$start next_toggle=$((start + 5)) next_focus_loss=$((start + 45))
samples=() times=() modes=()
toggles=0 focus_losses=0
while true; do
    now=$(date +%s)
    alive || break
    if [ "$now" -ge "$next_sample" ]; then
        times+=($((now - start))); samples+=("$(rss_mb)"); modes+=("$(mode)")
        next_sample=$((next_sample + 10))
    fi
    [ $((now - start)) -ge "$duration" ] && break
    if [ "$now" -ge "$next_focus_loss" ]; then
        focus_losses=$((focus_losses + 1)); focus_loss
        next_focus_loss=$((now + 45))
    elif [ "$now" -ge "$next_toggle" ]; then
        toggles=$((toggles + 1)); toggle_full_screen
        next_toggle=$((now + 4 + RANDOM % 3)) # about every 5 s, not in step with the samples
    else
        random_input
    fi
    sleep 0.05
done

# --- the end: still answering, and ESC ends it with 0 ---------------------------
if ! alive; then
    wait "$pid"; code=$?; pid=""
    fail "the program ended during the run with code $code"
else
    xdotool windowactivate --sync "$window" 2>/dev/null
    sleep 2
    hidden && fail "the window does not come back when activated"
    for _ in 1 2 3; do
        [ "$(mode)" = W ] && break
        toggle_full_screen; sleep 3
    done
    times+=($(( $(date +%s) - start ))); samples+=("$(rss_mb)"); modes+=("$(mode)")
    # Wait for the camera to settle, then a key must change the picture.
    import -window root "$workdir/a.png" 2>/dev/null
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        sleep 1
        import -window root "$workdir/b.png" 2>/dev/null
        same=$(compare -metric AE "$workdir/a.png" "$workdir/b.png" null: 2>&1)
        [ "$same" = 0 ] && break
        mv "$workdir/b.png" "$workdir/a.png"
    done
    hold h 0.3
    sleep 1
    import -window root "$workdir/c.png" 2>/dev/null
    changed=$(compare -metric AE "$workdir/a.png" "$workdir/c.png" null: 2>&1)
    if [ "${changed:-0}" = 0 ]; then
        fail "the program no longer answers: H did not change the picture"
    fi
    hold Escape 1
    code=""
    for _ in $(seq 150); do
        alive || { wait "$pid"; code=$?; pid=""; break; }
        sleep 0.1
    done
    if [ -z "$code" ]; then
        fail "ESC did not end the program within 15 s (hang)"
        kill -9 "$pid"; pid=""
    elif [ "$code" != 0 ]; then
        fail "the program exited with code $code after ESC"
    fi
fi

if grep -qE 'ERROR: (Address|Leak|Undefined)Sanitizer|runtime error:|SUMMARY: .*Sanitizer' "$log"; then
    fail "sanitizer report:"; grep -E -m 20 'Sanitizer|runtime error' "$log"
fi

# --- the memory curve ------------------------------------------------------------
say "$toggles Alt+Enter presses, $focus_losses focus losses"
say "resident memory (MB) every 10 s, W windowed / F full screen:"
line=""
for i in "${!samples[@]}"; do
    line+=$(printf '%5ss %7s %s' "${times[$i]}" "${samples[$i]}" "${modes[$i]}")
    if [ $(((i + 1) % 6)) -eq 0 ]; then say "$line"; line=""; else line+="  "; fi
done
[ -n "$line" ] && say "$line"
# In each mode, the lowest sample from the end of the first tenth to the end
# of the first third of the run against the lowest one in its last fifth. A
# leak raises the floor; the allocator's swings (large in the sanitizer build,
# which holds freed blocks in quarantine) only raise single samples. The run
# ends windowed, so the final sample is among the windowed ones.
compare_mode() {
    local wanted=$1 name=$2 baseline="" last="" growth t
    for i in "${!samples[@]}"; do
        [ "${modes[$i]}" = "$wanted" ] || continue
        t=${times[$i]}
        if [ "$t" -ge $((duration / 10)) ] && [ "$t" -le $((duration / 3)) ]; then
            baseline=$(awk -v a="${baseline:-${samples[$i]}}" -v b="${samples[$i]}" \
                'BEGIN { print (b < a ? b : a) }')
        fi
        if [ "$t" -ge $((duration * 4 / 5)) ]; then
            last=$(awk -v a="${last:-${samples[$i]}}" -v b="${samples[$i]}" \
                'BEGIN { print (b < a ? b : a) }')
        fi
    done
    if [ -z "$baseline" ]; then # none in the first third: the first one after the tenth
        for i in "${!samples[@]}"; do
            if [ "${modes[$i]}" = "$wanted" ] && [ "${times[$i]}" -ge $((duration / 10)) ]; then
                baseline=${samples[$i]}
                break
            fi
        done
    fi
    [ -n "$baseline" ] && [ -n "$last" ] || return 1
    growth=$(awk -v a="$baseline" -v b="$last" 'BEGIN { printf "%.1f", (b - a) * 100 / a }')
    say "$name: lowest after the first tenth $baseline MB, lowest at the end $last MB ($growth %)"
    if awk -v a="$baseline" -v b="$last" 'BEGIN { exit !(b > a * 1.10) }'; then
        fail "$name memory grew by $growth % after the first tenth of the run (limit 10 %)"
    fi
}
say "start ${samples[0]:-?} MB"
compare_mode W windowed || fail "too few windowed memory samples to compare"
compare_mode F "full screen" || true

if [ ${#failures[@]} -gt 0 ]; then
    say "${#failures[@]} failure(s); the program's output ends with:"
    tail -n 15 "$log"
    exit 1
fi
say "passed"
