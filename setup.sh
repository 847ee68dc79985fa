#!/usr/bin/env bash
# Sets up, builds and runs Vantorel.
#   ./setup.sh run         install what is missing, build, start the demo
#   ./setup.sh test        install what is missing, build, run every test
#   ./setup.sh test quick  the same, without the sanitizer and fuzzing passes
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
mode=${1:-run}
variant=${2:-full}

say() { printf 'setup: %s\n' "$*"; }

install_missing_packages() {
    local wanted missing=()
    wanted=$(grep -v '^[[:space:]]*#' tools/debian-packages.txt | tr -s '[:space:]' ' ')
    for p in $wanted; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    say "missing Debian packages: ${missing[*]}"
    local cmd=(apt-get install -y --no-install-recommends "${missing[@]}")
    if [ "$(id -u)" -eq 0 ]; then
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive "${cmd[@]}"
    elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
        sudo apt-get update -qq
        sudo DEBIAN_FRONTEND=noninteractive "${cmd[@]}"
    else
        say "cannot install packages without root. Run this, then run me again:"
        echo "  sudo apt-get update && sudo ${cmd[*]}"
        exit 1
    fi
}

build_preset() {
    cmake --preset "$1" >/dev/null
    cmake --build --preset "$1" -j "$(nproc)"
}

# Runs a command with an X display: the current one, or a private Xvfb screen.
with_display() {
    if [ -n "${DISPLAY:-}" ]; then
        "$@"
    else
        xvfb-run -a -s "-screen 0 1920x1080x24" "$@"
    fi
}

install_missing_packages

case "$mode" in
run)
    build_preset default
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
        say "starting build/default/app/vantorel"
        exec "$root/build/default/app/vantorel"
    else
        say "no display: running headless under Xvfb"
        exec bash "$root/tools/run_headless.sh" "$root/build/default/app/vantorel"
    fi
    ;;
test)
    build_preset default
    with_display ctest --preset default -j "$(nproc)"
    if [ "$variant" != quick ]; then
        build_preset asan-ubsan
        with_display ctest --preset asan-ubsan -j "$(nproc)"
        cmake --preset fuzz >/dev/null
        cmake --build --preset fuzz -j "$(nproc)"
        ctest --preset fuzz -j "$(nproc)"
    fi
    ;;
*)
    echo "usage: ./setup.sh run | test [quick]" >&2
    exit 2
    ;;
esac
