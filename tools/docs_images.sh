#!/usr/bin/env bash
# Retakes every screenshot in docs/images at fixed, named poses and rewrites
# docs/images/README.md's list of them.
#   bash tools/docs_images.sh [folder]   (from anywhere; prefix taskset -c N-M to
#                                          choose the processors)
# The folder is docs/images unless given (a trial run elsewhere).
# It builds the program alone (the program preset) when needed, starts a
# private Xvfb screen (1920 x 1080 x 24), and for each pose starts the program
# afresh from the repository root, drives it with xdotool, and saves its
# window (or the whole screen for full screen) with ImageMagick. The status
# page shows the frame rate, so run it on a quiet machine. It fails, and
# leaves docs/images alone, when a pose cannot be taken or when two images
# come out with the same pixels.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
images=$(mkdir -p "${1:-$root/docs/images}" && cd "${1:-$root/docs/images}" && pwd)
program=$root/build/program/app/vantorel

say() { printf 'docs_images: %s\n' "$*"; }

# name | what it shows | how it is reached (steps, run in order after start-up):
#   key K        a key press (xdotool key names; held 0.3 s)
#   hold K S     K held for S seconds
#   mouse DX DY  relative mouse motion in counts, delivered in small steps
#   wheel N      N wheel notches away from the user (negative: towards)
#   wait S       S seconds
#   screen       take the whole screen instead of the window
poses=(
    "scene_startup|The first frame: Orbit around the ship from behind and above, the status page|wait 1"
    "scene_help|The help page of the controls (H)|key h"
    "ship_from_the_side|Orbit, the mouse moved right a quarter turn|mouse 300 0"
    "ship_from_the_front|Orbit, the mouse moved right half a turn|mouse 600 0"
    "ship_from_above|Orbit, the mouse moved up until the camera looks down on the ship|mouse 0 -160"
    "ship_zoomed_in|Orbit, one notch of the mouse wheel closer|wheel 1"
    "ship_free_orbit_rolled|Orbit after SPACE (free orbiting), D held for half a second: rolled about the view axis|key space;hold d 0.5"
    "scene_first_person|First Person (1), S held for 1.5 s and the mouse moved down a little: walking back over the floor, no ship outside Orbit|key 1;hold s 1.5;mouse 0 40"
    "scene_key_2_behaviour|Spectator (2), E held for 2 s and the mouse moved down: high above the floor, looking down on the spot light|key 2;hold e 2;mouse 0 230"
    "scene_flight|Flight (3), the mouse moved right and up: rolled to the right, nose down|key 3;mouse 100 -80"
    "floor_normal_mapping|Spectator (2), the mouse moved down to look at the floor: normal mapping|key 2;mouse 0 150"
    "floor_parallax_normal_mapping|The same view after P: parallax normal mapping|key 2;mouse 0 150;key p"
    "scene_parallax_on|The first frame's view after P: parallax normal mapping|key p"
    "scene_color_map_off|The first frame's view after T: the floor without its colour map|key t"
    "scene_full_screen|The whole screen after Alt+Enter|key alt+Return;wait 1.5;screen"
)

server=""
pid=""
scratch=$(mktemp -d)
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    [ -n "$server" ] && kill "$server" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

build_program() {
    cd "$root"
    cmake --preset program >/dev/null
    cmake --build --preset program -j 8
}

start_screen() {
    local numberfile=$scratch/display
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
}

# Starts the program and waits for its window; sets pid and window.
start_program() {
    (cd "$root" && exec env VANTOREL_NO_MESSAGE_BOX=1 "$program" >"$scratch/program.log" 2>&1) &
    pid=$!
    window=""
    for _ in $(seq 300); do
        kill -0 "$pid" 2>/dev/null || break
        window=$(xdotool search --onlyvisible --name '^Vantorel$' 2>/dev/null | head -n1 || true)
        [ -n "$window" ] && break
        sleep 0.1
    done
    if [ -z "$window" ]; then
        say "no window appeared; the program said:"
        cat "$scratch/program.log" >&2
        exit 1
    fi
    xdotool windowfocus --sync "$window" || true
    sleep 3 # start-up is over, the frame rate has been counted
}

stop_program() {
    xdotool keydown Escape sleep 0.3 keyup Escape || true
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        say "the program did not end on Escape; stopping it"
        kill "$pid"
    fi
    wait "$pid" 2>/dev/null || true
    pid=""
}

# Relative mouse motion in steps of at most 20 counts, a frame or two apart,
# as a hand would move it.
move_mouse() {
    local dx=$1 dy=$2 steps sx sy i
    steps=$(( (${dx#-} > ${dy#-} ? ${dx#-} : ${dy#-}) / 20 + 1 ))
    for ((i = 1; i <= steps; i++)); do
        sx=$(( dx * i / steps - dx * (i - 1) / steps ))
        sy=$(( dy * i / steps - dy * (i - 1) / steps ))
        xdotool mousemove_relative -- "$sx" "$sy"
        sleep 0.03
    done
}

# Runs the steps of one pose, then saves the picture to $1.
take_pose() {
    local out=$1 steps=$2 step target=window
    local -a words
    IFS=';' read -ra list <<<"$steps"
    for step in "${list[@]}"; do
        read -ra words <<<"$step"
        case "${words[0]}" in
        key) xdotool keydown "${words[1]}" sleep 0.3 keyup "${words[1]}" ;;
        hold) xdotool keydown "${words[1]}" sleep "${words[2]}" keyup "${words[1]}" ;;
        mouse) move_mouse "${words[1]}" "${words[2]}" ;;
        wheel)
            if [ "${words[1]}" -gt 0 ]; then
                xdotool click --repeat "${words[1]}" --delay 100 4
            else
                xdotool click --repeat "${words[1]#-}" --delay 100 5
            fi
            ;;
        wait) sleep "${words[1]}" ;;
        screen) target=root ;;
        *) say "unknown step: $step"; exit 1 ;;
        esac
    done
    sleep 1.5 # the mouse smoothing settles, a few frames show the pose
    if [ "$target" = root ]; then
        import -window root "$out"
    else
        import -window "$window" "$out"
    fi
    mogrify -strip "$out" # no time stamps: the bytes depend on the pixels only
}

write_list() {
    {
        echo "# docs/images/"
        echo
        echo "Screenshots of the running program: a 960 x 540 window on a 1920 x 1080"
        echo "Xvfb screen, Mesa's llvmpipe, 4x multisampling; each pose starts the program"
        echo "afresh and reaches its view with xdotool. Retake them all, and rewrite this"
        echo "list, with \`bash tools/docs_images.sh\` on a quiet machine (the status page"
        echo "shows the frame rate)."
        echo
        echo "| File | What it shows, and how it is reached |"
        echo "|---|---|"
        local pose name text
        for pose in "${poses[@]}"; do
            IFS='|' read -r name text _ <<<"$pose"
            echo "| \`$name.png\` | $text |"
        done
    } >"$scratch/README.md"
}

build_program
start_screen
say "Xvfb on $DISPLAY; ${#poses[@]} poses"
mkdir -p "$scratch/shots"
for pose in "${poses[@]}"; do
    IFS='|' read -r name _ steps <<<"$pose"
    start_program
    take_pose "$scratch/shots/$name.png" "$steps"
    stop_program
    say "$name.png"
done

# No two images may show the same pixels.
duplicates=$(for f in "$scratch"/shots/*.png; do
    printf '%s %s\n' "$(convert "$f" rgb:- | md5sum | cut -d' ' -f1)" "$(basename "$f")"
done | sort | awk '$1 == last { print prev; print $2 } { last = $1; prev = $2 }' | sort -u)
if [ -n "$duplicates" ]; then
    say "these images have the same pixels, $images is left as it was:"
    echo "$duplicates" >&2
    exit 1
fi

write_list
rm -f "$images"/*.png "$images/scene_poses.md"
cp "$scratch"/shots/*.png "$images/"
cp "$scratch/README.md" "$images/README.md"
say "wrote ${#poses[@]} images and the list to $images"
