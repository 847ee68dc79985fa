#!/usr/bin/env bash
# Sets up, builds and runs Vantorel.
#   ./setup.sh run         install what is missing, build the program alone, start it
#   ./setup.sh test        install what is missing, build, run every test
#   ./setup.sh test quick  the same, without the sanitizer and fuzzing passes
#   ./setup.sh check       formatting, naming and braces, headers that compile alone
#   ./setup.sh package     build the program alone, make its Debian package and
#                          check it with lintian (no errors, no warnings)
#   ./setup.sh fuzz [MINUTES]  every fuzz target for MINUTES each (default 10) on
#                          up to 4 processors, then executions and coverage per target
#   ./setup.sh bench [ROUNDS]  the benchmark tour (bench/tour/tour.vses) in the
#                          program and in a plain-OpenGL loop issuing the same
#                          draws, ROUNDS (default 3) rounds side by side, each run
#                          on a private 1280x720 Xvfb at LP_NUM_THREADS=4: frame
#                          statistics of both and their ratio
#   ./setup.sh windows     install what is missing (mingw-w64, wine, NSIS), build the
#                          third-party libraries and the program for 64-bit Windows,
#                          and make build/windows/vantorel-VERSION-win64.zip and
#                          vantorel-VERSION-win64-setup.exe (tools/third_party)
#   ./setup.sh windows run the same, then start the unzipped program under wine
#   ./setup.sh bench windows [ROUNDS]  the tour in the Linux program and in the
#                          Windows program under wine, side by side, and their ratio
#   ./setup.sh soak [MINUTES] [PRESET...]  random use of the program for MINUTES
#                          (default 10) on each build (default: default and asan-ubsan),
#                          its memory curve, failing on growth, a crash, a hang or a
#                          sanitizer report (tools/soak/README.md)
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
mode=${1:-run}
variant=${2:-full}

say() { printf 'setup: %s\n' "$*"; }

# Installs the packages of the given lists (tools/packages-*.txt) that are missing.
install_missing_packages() {
    # shellcheck disable=SC2046 # one word per package name
    install_missing $(cat "$@" | grep -v '^[[:space:]]*#' | tr -s '[:space:]' ' ')
}

# Installs the named Debian packages that are missing.
install_missing() {
    local missing=()
    for p in "$@"; do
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

# The Windows build: the third-party libraries (kept between runs outside the
# clone), the program, and its zip and installer in build/windows.
build_windows() {
    local prefix
    prefix=$(bash "$root/tools/third_party/build.sh" x86_64-w64-mingw32)
    export VANTOREL_THIRD_PARTY_PREFIX=$prefix
    build_preset windows
    rm -f build/windows/vantorel-*-win64.zip build/windows/vantorel-*-win64-setup.exe
    (cd build/windows && cpack >/dev/null)
    say "made $(ls build/windows/vantorel-*-win64.zip) and $(ls build/windows/vantorel-*-win64-setup.exe)"
}

# The Windows tests: the unit and fake-based suites cross-built and run under
# wine on a prefix of their own, then the zip and the installer driven from
# Linux under wine on private Xvfb screens (the windows-e2e test preset).
test_windows() {
    build_windows
    build_preset windows-test
    export WINEPREFIX=$root/build/windows-test/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    [ -f "$WINEPREFIX/system.reg" ] || wine wineboot --init >/dev/null 2>&1
    # One wine server for the whole run, so each test's start is short.
    wineserver -p 30
    local status=0
    ctest --preset windows-test -j "$(nproc)" || status=1
    wineserver -k || true
    unset WINEPREFIX
    with_display ctest --preset windows-e2e || status=1
    return "$status"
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

# The soak run (tools/soak/soak.sh) on one build: the sanitizer build stops
# at its first report, and the run fails on any report it finds.
run_soak() {
    local preset=$1 minutes=$2
    say "soak run of the $preset build for $minutes min"
    ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1} \
        UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
        bash "$root/tools/soak/soak.sh" "$root/build/$preset/app/vantorel" "$minutes"
}

# Running and packaging need only the run packages; every other mode (the
# tests and everything built with them) needs the test packages as well.
case "$mode" in
run) install_missing_packages tools/packages-run.txt ;;
package)
    install_missing_packages tools/packages-run.txt
    install_missing lintian
    ;;
windows) install_missing_packages tools/packages-run.txt tools/packages-windows.txt ;;
test) install_missing_packages tools/packages-run.txt tools/packages-test.txt tools/packages-windows.txt ;;
*) install_missing_packages tools/packages-run.txt tools/packages-test.txt ;;
esac

case "$mode" in
run)
    # The program alone: no tests, benchmarks or generators.
    build_preset program
    if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
        say "starting build/program/app/vantorel"
        exec "$root/build/program/app/vantorel"
    else
        say "no display: running headless under Xvfb"
        exec bash "$root/tools/run_headless.sh" "$root/build/program/app/vantorel"
    fi
    ;;
package)
    build_preset program
    rm -f build/program/vantorel_*.deb
    (cd build/program && cpack -G DEB)
    deb=$(ls build/program/vantorel_*.deb)
    say "made $deb"
    # Errors and warnings fail; the informational tags that remain are shown.
    lintian --pedantic --display-info --fail-on error,warning "$deb"
    say "lintian: no errors, no warnings"
    say "install it with: sudo apt-get install ./$deb   (remove: sudo apt-get remove vantorel)"
    ;;
test)
    build_preset default
    with_display ctest --preset default -j "$(nproc)"
    if [ "$variant" != quick ]; then
        test_windows
        build_preset asan-ubsan
        with_display ctest --preset asan-ubsan -j "$(nproc)"
        cmake --preset fuzz >/dev/null
        cmake --build --preset fuzz -j "$(nproc)"
        ctest --preset fuzz -j "$(nproc)"
        # Two minutes of random use of the sanitizer build, memory watched.
        run_soak asan-ubsan 2
    fi
    ;;
windows)
    build_windows
    if [ "$variant" = run ]; then
        unpacked=$root/build/windows/unpacked
        rm -rf "$unpacked"
        mkdir -p "$unpacked"
        (cd "$unpacked" && unzip -q "$(ls "$root"/build/windows/vantorel-*-win64.zip)")
        exe=$(ls "$unpacked"/vantorel-*-win64/vantorel.exe)
        export WINEPREFIX=$root/build/windows/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
        export VANTOREL_WINDOWS_EXE=$exe
        # The program's folder as the working directory: as a double click starts it.
        cd "$(dirname "$exe")"
        if [ -n "${DISPLAY:-}" ]; then
            say "starting $exe under wine"
            exec wine "$exe"
        else
            say "no display: running $exe under wine on Xvfb"
            exec bash "$root/tools/run_headless.sh" "$root/tools/windows/wine_program.sh" \
                "$root/build/windows-run.png"
        fi
    fi
    ;;
soak)
    # ./setup.sh soak [MINUTES] [PRESET...]: MINUTES (default 10) of random use
    # of each build named (default: the default and the asan-ubsan build).
    minutes=${2:-10}
    presets=("${@:3}")
    [ ${#presets[@]} -gt 0 ] || presets=(default asan-ubsan)
    failed=()
    for preset in "${presets[@]}"; do
        build_preset "$preset"
        run_soak "$preset" "$minutes" || failed+=("$preset")
    done
    if [ ${#failed[@]} -gt 0 ]; then
        say "the soak run failed on: ${failed[*]}"
        exit 1
    fi
    ;;
check)
    cmake --preset default >/dev/null
    exec bash "$root/tools/check_code.sh" "$root/build/default"
    ;;
fuzz)
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz -j "$(nproc)"
    jobs=$(nproc)
    [ "$jobs" -gt 4 ] && jobs=4
    exec bash "$root/tools/run_fuzzers.sh" "$root/build/fuzz" "${2:-10}" "$jobs"
    ;;
bench)
    if [ "$variant" = windows ]; then
        # ./setup.sh bench windows [ROUNDS]: the Linux program against the
        # Windows one under wine.
        cmake --preset default >/dev/null
        cmake --build --preset default -j "$(nproc)" --target vantorel
        install_missing_packages tools/packages-windows.txt
        build_windows
        unpacked=$root/build/windows/unpacked
        rm -rf "$unpacked" && mkdir -p "$unpacked"
        (cd "$unpacked" && unzip -q "$(ls "$root"/build/windows/vantorel-*-win64.zip)")
        say "benchmark tour: bench/tour/tour.vses, LP_NUM_THREADS=4, 1280x720, Linux and Windows under wine"
        exec bash "$root/bench/tour/compare_with_windows.sh" "$root/build/default" \
            "$(ls "$unpacked"/vantorel-*-win64/vantorel.exe)" "${3:-3}"
    fi
    # The program and the plain loop from one build, so both have the same
    # compiler flags (the default preset's are the program preset's).
    cmake --preset default >/dev/null
    cmake --build --preset default -j "$(nproc)" --target vantorel vantorel_plain_gl_tour
    say "benchmark tour: bench/tour/tour.vses, LP_NUM_THREADS=4, 1280x720"
    exec bash "$root/bench/tour/compare_with_plain_gl.sh" "$root/build/default" "${2:-3}"
    ;;
*)
    echo "usage: ./setup.sh run | test [quick] | check | package | fuzz [MINUTES] | bench [ROUNDS] | soak [MINUTES] [PRESET...]" >&2
    exit 2
    ;;
esac
