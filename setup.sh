#!/usr/bin/env bash
# Sets up, builds and runs Vantorel.
#   ./setup.sh run         install what is missing, build the program alone, start it
#   ./setup.sh test        install what is missing, build, run every test
#   ./setup.sh test quick  the same, without the sanitizer, fuzzing and browser passes
#   ./setup.sh web         install what is missing, build the browser build (build/web)
#                          and serve it on http://127.0.0.1:8080/
#   ./setup.sh web build   the same, without serving it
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
#                          Windows program under wine, side by side, and their ratio,
#                          and each one's start-up to its first frame under openbox
#   ./setup.sh bench web [ROUNDS]  the tour in the Linux program and in the page in
#                          headless Chromium (960x540 both), side by side, their
#                          ratio, the page's start-up and its download's size
#   ./setup.sh soak [MINUTES] [PRESET...]  random use of the program for MINUTES
#                          (default 10) on each build (default: default and asan-ubsan),
#                          its memory curve, failing on growth, a crash, a hang or a
#                          sanitizer report (tools/soak/README.md)
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
# shellcheck source=tools/windows/wine_environment.sh
source "$root/tools/windows/wine_environment.sh"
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
# clone), the program, and its zip and installer in build/windows. BUILD can
# be windows-test: the same program with the tests beside it, packaged into
# build/windows all the same, so the tests' run compiles the program once.
build_windows() {
    local preset=${1:-windows} prefix
    prefix=$(bash "$root/tools/third_party/build.sh" x86_64-w64-mingw32 | tail -n1) || return 1
    export VANTOREL_THIRD_PARTY_PREFIX=$prefix
    build_preset "$preset" || return 1
    mkdir -p build/windows || return 1
    rm -f build/windows/vantorel-*-win64.zip build/windows/vantorel-*-win64-setup.exe
    (cd "build/$preset" && cpack -B "$root/build/windows" >/dev/null) || return 1
    rm -rf build/windows/_CPack_Packages
    say "made $(ls build/windows/vantorel-*-win64.zip) and $(ls build/windows/vantorel-*-win64-setup.exe)"
}

# The Windows passes on what build_windows windows-test made: the unit and
# fake-based suites cross-built and run under wine, then the zip and the
# installer driven from Linux under wine on private Xvfb screens (the
# windows-e2e test preset), both on the one wine prefix of the Windows passes
# with a private home (wine_environment).
run_windows_tests() {
    local status=0
    # In a subshell: the private home stays out of the passes after this one.
    (
        wine_environment "$root"
        start_persistent_wine_server || exit 1
        ctest --preset windows-test -j "$(nproc)" || status=1
        # Ended, not ending, when the end-to-end tests start their own.
        wineserver -k || true
        wineserver -w
        exit "$status"
    ) || status=1
    # One at a time, though each has an Xvfb of its own: they share the one
    # prefix, where the installer's cases install into the same Program Files
    # folder and registry key, and a case that ends a stuck program ends the
    # wine server with every program on it.
    with_display ctest --preset windows-e2e || status=1
    return "$status"
}

# One wine server for the whole run of the Windows tests (ended by the
# caller's `wineserver -k`), so each test's start is short, and the prefix's
# services started under it here, with their output going nowhere. A server
# of wine's own ends a few seconds after its last program; the next test then
# starts a new one and the services with it, and they keep that test's output
# pipe open: CTest waits for them until its timeout. `wineserver -p` cannot
# start beside a server still running on the prefix: the one that made a new
# prefix outlives wineboot by a few seconds (and writes the registry as it
# ends), so it is waited for; one left by an earlier run is ended. A failure
# to start is an error.
start_persistent_wine_server() {
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wine wineboot --init >/dev/null 2>&1
        wineserver -w
    fi
    wineserver -k 2>/dev/null || true
    wineserver -w
    if ! wineserver -p; then
        say "could not start a wine server for $WINEPREFIX"
        return 1
    fi
    wine wineboot --init >/dev/null 2>&1
}

build_preset() {
    cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$(nproc)"
}

# Builds the Windows program with its tests (and packs it) and then the
# browser's, in the background beside the native builds, into
# build/cross-builds.log: each build has steps that run one at a time (CMake's
# configure, packing, compressing the page's data), which the other fills.
start_cross_builds() {
    say "building the Windows and the browser tests in the background (build/cross-builds.log)"
    { build_windows windows-test && build_web_tests; } >build/cross-builds.log 2>&1 &
    cross_builds=$!
}

# Waits for start_cross_builds, shows its output and fails if it failed.
wait_for_cross_builds() {
    local status=0
    wait "$cross_builds" || status=$?
    cat build/cross-builds.log
    [ "$status" -eq 0 ] || say "the Windows or the browser build failed (build/cross-builds.log)"
    return "$status"
}

# Starts the browser's third-party build in the background (its output in
# build/third_party-wasm32-emscripten.log) while the cross builds do the
# Windows ones and the Windows program: its configure steps run hundreds of
# small compiler checks one after another (SDL2's, about 100 s on two
# processors), which leaves processors idle. build_web_tests calls build.sh
# again later, which waits for this run's lock on the target and then finds
# its packages built (or, if it failed, tries again and says why).
start_browser_libraries_build() {
    say "building the libraries for the browser in the background (build/third_party-wasm32-emscripten.log)"
    bash "$root/tools/third_party/build.sh" wasm32-emscripten >build/third_party-wasm32-emscripten.log 2>&1 &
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

# node and npm for the browser build, from Debian where the commands are
# missing: a machine with node from elsewhere keeps it (Debian's npm would
# conflict with it).
install_missing_node() {
    local list=()
    command -v node >/dev/null 2>&1 || list+=(nodejs)
    command -v npm >/dev/null 2>&1 || list+=(npm)
    [ ${#list[@]} -eq 0 ] && return 0
    install_missing "${list[@]}"
}

# The browser build into build/web: the third-party libraries for it first
# (built once, then kept: tools/third_party/build.sh), then the page.
build_web() {
    local prefix
    prefix=$(bash "$root/tools/third_party/build.sh" wasm32-emscripten | tail -n1) || return 1
    export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
    cmake --preset web -DVANTOREL_THIRD_PARTY_PREFIX="$prefix" >/dev/null || return 1
    cmake --build --preset web -j "$(nproc)"
}

# The browser's tests' build: the logic and fake-based suites for node, and
# the page for headless Chromium (puppeteer-core and pngjs from npm, into the
# build folder, as tests/web/package-lock.json pins them). The web-test build
# makes the page beside the tests, from the same objects, so the page is
# compiled once.
build_web_tests() {
    local prefix
    prefix=$(bash "$root/tools/third_party/build.sh" wasm32-emscripten | tail -n1) || return 1
    export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
    cmake --preset web-test -DVANTOREL_THIRD_PARTY_PREFIX="$prefix" >/dev/null || return 1
    cmake --build --preset web-test -j "$(nproc)" || return 1
    install_web_node_modules
}

# puppeteer-core, pngjs and lighthouse into build/web-test/node_modules, as
# tests/web/package-lock.json pins them (the page's tests and the web benchmark).
install_web_node_modules() {
    mkdir -p build/web-test || return 1
    cp tests/web/package.json tests/web/package-lock.json build/web-test/ || return 1
    (cd build/web-test && npm ci --no-audit --no-fund --loglevel=error)
}
# The processors this process may use, one id a line (its affinity mask).
own_processors() {
    local list range
    list=$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status)
    for range in ${list//,/ }; do
        if [[ $range == *-* ]]; then seq "${range%-*}" "${range#*-}"; else echo "$range"; fi
    done
}

# "3,4,5" from the ids given.
processor_list() { local IFS=,; echo "$*"; }

# The test passes after the builds: the default tests; every default test
# program but the end-to-end ones with all its cases in one process,
# shuffled, three times (tools/run_shuffled.sh); the sanitizer tests (not the
# end-to-end ones); the fuzzers for 20 s each; two minutes of random use of
# the sanitizer build with its memory watched (the soak); the Windows passes
# under wine and the browser build's tests. With fewer than twelve
# processors they run one after the other (on two processors, the browser's
# tests beside the Windows passes missed their timings). With more, they run side by side
# in lanes, each on processors of its own, each display test on a private
# Xvfb screen: several of them wait on an X server, wine, a browser or a
# clock as much as they compute, and their fixed floors (one Windows test at
# a time, the soak's two minutes) then overlap.
# Fails when any pass fails.
run_test_passes() {
    local processors
    mapfile -t processors < <(own_processors)
    if [ ${#processors[@]} -lt 12 ]; then
        run_test_passes_in_turn
    else
        run_test_passes_in_lanes "${processors[@]}"
    fi
}

run_test_passes_in_turn() {
    local failed=()
    with_display ctest --preset default -j "$(nproc)" || failed+=(default)
    with_display bash "$root/tools/run_shuffled.sh" build/default || failed+=(shuffled)
    with_display ctest --preset asan-ubsan -j "$(nproc)" || failed+=(asan-ubsan)
    ctest --preset fuzz -j "$(nproc)" || failed+=(fuzz)
    run_soak asan-ubsan 2 || failed+=(soak)
    run_windows_tests || failed+=(windows)
    run_web_tests || failed+=(web)
    report_failed_passes "${failed[@]}"
}

report_failed_passes() {
    [ $# -eq 0 ] && return 0
    say "failed: $*"
    return 1
}

# The lanes (PROCESSORS: the ids this process may use). The Windows passes
# run on two processors from the start to the end (their end-to-end tests
# run one at a time, waiting on wine more than computing). Beside them, first
# the default tests on all but five processors (their end-to-end tests ask
# CTest for two processors each, and the thousand GL resets wait on the X
# server) and, on three, the sanitizer tests, the fuzzers and then the
# shuffled run. Then the soak on six processors (its memory curve wants a
# fast program: on three, the sanitizer build's allocator is still filling
# its quarantine after two minutes) and the browser's tests on the rest.
run_test_passes_in_lanes() {
    local processors=("$@")
    local lanes=$root/build/lanes
    rm -rf "$lanes" && mkdir -p "$lanes" || return 1
    local windows three rest
    windows=$(processor_list "${processors[@]:0:2}")
    three=$(processor_list "${processors[@]:2:3}")
    rest=$(processor_list "${processors[@]:5}")
    say "lanes: the Windows passes on processors $windows; the sanitizer tests, the fuzzers and the shuffled run on $three; the default tests on $rest"
    start_lane "$lanes" windows "$windows" run_windows_tests
    sleep 2 # each lane's xvfb-run -a has taken its screen number before the next looks
    start_lane "$lanes" sanitizer "$three" lane_sanitizer_fuzz_shuffled
    sleep 2
    start_lane "$lanes" default "$rest" lane_default_tests
    wait_for_lanes "$lanes" sanitizer default
    local six web
    six=$(processor_list "${processors[@]:2:6}")
    web=$(processor_list "${processors[@]:8}")
    say "lanes: the soak on processors $six; the browser's tests on $web"
    start_lane "$lanes" soak "$six" run_soak asan-ubsan 2
    start_lane "$lanes" web "$web" run_web_tests
    wait_for_lanes "$lanes" soak web windows
    local failed=()
    mapfile -t failed < <(cat "$lanes"/*.failed 2>/dev/null)
    report_failed_passes "${failed[@]}"
}

# Starts a lane in the background: NAME's command on PROCESSORS (where nproc,
# and so each pass's -j, counts the lane's own), its output in LANES/NAME.log,
# and the names of the passes that failed in LANES/NAME.failed (the command
# may name them there itself, through LANE_FAILED; if it fails without, or the
# lane cannot be bound to its processors, the lane's name stands for them).
start_lane() {
    local lanes=$1 name=$2 on=$3
    shift 3
    (
        export LANE_FAILED=$lanes/$name.failed
        if ! { taskset -cp "$on" "$BASHPID" >/dev/null && "$@"; } >"$lanes/$name.log" 2>&1; then
            [ -s "$LANE_FAILED" ] || echo "$name" >>"$LANE_FAILED"
        fi
    ) &
    echo $! >"$lanes/$name.pid"
}

# Waits for each named lane, then shows its output in the order named.
wait_for_lanes() {
    local lanes=$1 name
    shift
    for name in "$@"; do
        wait "$(cat "$lanes/$name.pid")" || true
        say "lane $name ($lanes/$name.log):"
        cat "$lanes/$name.log"
    done
}

# A private Xvfb screen for a lane's command, whatever DISPLAY says: lanes
# side by side must not share the focus of one screen.
on_private_display() {
    xvfb-run -a -s "-screen 0 1920x1080x24" "$@"
}

lane_default_tests() {
    on_private_display ctest --preset default -j "$(nproc)"
}

run_web_tests() {
    ctest --preset web-test -j "$(nproc)"
}

lane_sanitizer_fuzz_shuffled() {
    local status=0
    on_private_display ctest --preset asan-ubsan -j "$(nproc)" || { echo asan-ubsan >>"$LANE_FAILED"; status=1; }
    ctest --preset fuzz -j "$(nproc)" || { echo fuzz >>"$LANE_FAILED"; status=1; }
    on_private_display bash "$root/tools/run_shuffled.sh" build/default ||
        { echo shuffled >>"$LANE_FAILED"; status=1; }
    return "$status"
}

# Running and packaging need only the run packages; every other mode (the
# tests and everything built with them) needs the test packages as well.
mkdir -p build
case "$mode" in
run) install_missing_packages tools/packages-run.txt ;;
web)
    install_missing_packages tools/packages-run.txt tools/packages-web.txt
    install_missing_node
    ;;
test)
    install_missing_packages tools/packages-run.txt tools/packages-test.txt
    if [ "$variant" != quick ]; then
        install_missing_packages tools/packages-windows.txt tools/packages-web.txt
        install_missing_node
    fi
    ;;
package)
    install_missing_packages tools/packages-run.txt
    install_missing lintian
    ;;
windows) install_missing_packages tools/packages-run.txt tools/packages-windows.txt ;;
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
    if [ "$variant" = quick ]; then
        build_preset default
        with_display ctest --preset default -j "$(nproc)"
    else
        start_browser_libraries_build
        start_cross_builds
        build_preset default
        build_preset asan-ubsan
        cmake --preset fuzz >/dev/null
        cmake --build --preset fuzz -j "$(nproc)"
        wait_for_cross_builds
        run_test_passes
    fi
    ;;
web)
    build_web
    if [ "$variant" != build ]; then
        # Each file's .br or .gz as the browser accepts, with caching headers.
        exec python3 "$root/tools/page_server/serve_page.py" "$root/build/web" --port 8080
    fi
    say "the page is in build/web (./setup.sh web serves it on http://127.0.0.1:8080/)"
    ;;
windows)
    build_windows
    if [ "$variant" = run ]; then
        unpacked=$root/build/windows/unpacked
        rm -rf "$unpacked"
        mkdir -p "$unpacked"
        (cd "$unpacked" && unzip -q "$(ls "$root"/build/windows/vantorel-*-win64.zip)")
        exe=$(ls "$unpacked"/vantorel-*-win64/vantorel.exe)
        wine_environment "$root"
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
    if [ "$variant" = web ]; then
        # ./setup.sh bench web [ROUNDS]: the Linux program against the page in
        # headless Chromium.
        install_missing_packages tools/packages-web.txt
        install_missing_node
        cmake --preset default >/dev/null
        cmake --build --preset default -j "$(nproc)" --target vantorel vantorel_bench_tour
        build_web
        install_web_node_modules
        say "benchmark tour: bench/tour/tour.vses for a 1920x1080 screen (960x540 window)," \
            "Linux at LP_NUM_THREADS=4 and the page in headless Chromium"
        exec bash "$root/bench/tour/compare_with_web.sh" "$root/build/default" "$root/build/web" \
            "$root/build/web-test/node_modules" "${3:-3}"
    fi
    # The program and the plain loop from one build, so both have the same
    # compiler flags (the default preset's are the program preset's).
    cmake --preset default >/dev/null
    cmake --build --preset default -j "$(nproc)" --target vantorel vantorel_plain_gl_tour
    say "benchmark tour: bench/tour/tour.vses, LP_NUM_THREADS=4, 1280x720"
    exec bash "$root/bench/tour/compare_with_plain_gl.sh" "$root/build/default" "${2:-3}"
    ;;
*)
    echo "usage: ./setup.sh run | test [quick] | web [build] | check | package | windows [run] | fuzz [MINUTES] | bench [windows|web] [ROUNDS] | soak [MINUTES] [PRESET...]" >&2
    exit 2
    ;;
esac
