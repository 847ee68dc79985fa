#!/usr/bin/env bash
# Builds the third-party libraries for a target other than the host from
# Debian's source packages, into a prefix kept between runs, and prints the
# prefix on its last line.
#   bash tools/third_party/build.sh TARGET [PACKAGE...]
# TARGET: x86_64-w64-mingw32 or wasm32-emscripten. PACKAGE: Debian source package names (default:
# every package the target needs). See tools/third_party/README.md.
#
# The sources come through a private apt configuration (its own sources list,
# state and cache under the cache folder) whose deb-src lines name the archives
# the machine's apt already uses; the machine's apt state is left untouched.
# Each package is built once per version and per build recipe: a stamp in the
# prefix records both, so a second run only compares stamps.
set -euo pipefail
target=${1:?usage: build.sh TARGET [PACKAGE...]}
shift
packages=("$@")

cache=${XDG_CACHE_HOME:-$HOME/.cache}/vantorel/third_party
prefix=$cache/$target
work=$cache/work/$target
apt_root=$cache/apt
jobs=${THIRD_PARTY_JOBS:-$(nproc)}
[ "$jobs" -gt 8 ] && jobs=8

say() { printf 'third_party: %s\n' "$*" >&2; }
fail() {
    say "$*"
    exit 1
}

# ---------------------------------------------------------------------------
# The private apt configuration

apt_options=(
    -o "Dir::Etc::SourceList=$apt_root/sources.list"
    -o "Dir::Etc::SourceParts=$apt_root/sources.list.d"
    -o "Dir::State=$apt_root/state"
    -o "Dir::Cache=$apt_root/cache"
    -o "Debug::NoLocking=1"
    -o "APT::Sandbox::User=root"
)
# apt's own locks are off (Debug::NoLocking: the state is ours, not the
# machine's), and runs for two targets at once share the state: this lock
# keeps an update from rewriting the indexes while another run reads them or
# updates them too.
apt_lock=$cache/apt.lock

# Runs a command (or a function of this script) with the private apt state to
# itself.
with_apt_state() { (flock 8 && "$@") 8>"$apt_lock"; }

# Prints one deb-src line for every enabled deb entry of the machine's apt
# sources, in both the one-line (*.list) and the deb822 (*.sources) formats.
machine_deb_src_lines() {
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        sed -nE 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' "$f"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk '
            function flush() {
                if (types ~ /(^| )deb( |$)/ && enabled != "no" && uris != "") {
                    n = split(uris, u, " "); m = split(suites, s, " ")
                    for (i = 1; i <= n; i++) for (j = 1; j <= m; j++)
                        printf "deb-src %s%s %s %s\n", opts, u[i], s[j], comps
                }
                types = uris = suites = comps = opts = ""; enabled = ""
            }
            /^[[:space:]]*#/ { next }
            /^[ \t]+[^ \t]/ { next } # the continuation of a field (an inline key)
            /^[[:space:]]*$/ { flush(); next }
            {
                key = tolower($1); sub(/:$/, "", key); $1 = ""; sub(/^ +/, "")
                if (key == "types") types = $0
                else if (key == "uris") uris = $0
                else if (key == "suites") suites = $0
                else if (key == "components") comps = $0
                else if (key == "enabled") enabled = tolower($0)
                else if (key == "signed-by" && $0 ~ /^\//) opts = "[signed-by=" $0 "] "
            }
            END { flush() }
        ' "$f"
    done
}

# Writes the private sources list and reads the source indexes when they are
# missing or older than a week (THIRD_PARTY_REFRESH=1: now), so a new Debian
# version of a package is seen within a week and rebuilt. The indexes count
# as fresh only after an update that fetched every one of them: a failed or
# partial update is tried again by the next run. Run with the apt lock held.
prepare_apt() {
    mkdir -p "$apt_root/sources.list.d" "$apt_root/state/lists/partial" \
        "$apt_root/cache/archives/partial"
    local wanted
    wanted=$(machine_deb_src_lines | sort -u)
    [ -n "$wanted" ] || fail "the machine's apt sources name no archive to take deb-src lines from"
    if [ ! -f "$apt_root/sources.list" ] || [ "$wanted" != "$(cat "$apt_root/sources.list")" ]; then
        printf '%s\n' "$wanted" >"$apt_root/sources.list"
        rm -f "$apt_root/state/updated"
    fi
    if [ -n "${THIRD_PARTY_REFRESH:-}" ] || [ -z "$(find "$apt_root/state/updated" -mtime -7 2>/dev/null)" ]; then
        say "reading the source indexes (private apt state in $apt_root)"
        rm -f "$apt_root/state/updated"
        local log=$apt_root/update.log
        if ! apt-get "${apt_options[@]}" -q update >"$log" 2>&1 ||
            grep -qE '^(Err:|E:|W:)' "$log"; then # a good update warns of nothing
            grep -E '^(Err:|E:|W:)' "$log" >&2 || true
            fail "apt-get update of the private sources failed (log: $log)"
        fi
        local indexes=("$apt_root"/state/lists/*_Sources*)
        [ -s "${indexes[0]}" ] || fail "apt-get update of the private sources left no source index (log: $log)"
        touch "$apt_root/state/updated"
    fi
}

# The versions of a source package the private indexes offer, highest first.
source_versions() {
    with_apt_state apt-cache "${apt_options[@]}" showsrc "$1" 2>/dev/null |
        sed -n 's/^Version: //p' | sort -Vru
}

# When the archive serves a package's .dsc and upstream tarball but not its
# Debian tarball (seen for libepoxy), the upstream tarball, which apt fetched
# and checked against the .dsc's hashes, is unpacked alone: the build then
# lacks Debian's patches, and says so.
unpack_upstream_only() {
    local package=$1 version=$2 folder=$3 dsc="" orig="" file line
    for file in "$work/src/$package"/*.dsc "$work/src/$package"/*.orig.tar.*; do
        case $file in
        *.dsc) dsc=$file ;;
        *.asc) ;;
        *.orig.tar.*) orig=$file ;;
        esac
    done
    if [ ! -f "$dsc" ] || [ ! -f "$orig" ]; then
        fail "apt-get source $package=$version failed"
    fi
    line=$(sed -n '/^Checksums-Sha256:/,/^[^ ]/p' "$dsc" | grep " $(basename "$orig")\$" || true)
    [ -n "$line" ] && [ "$(echo "$line" | awk '{print $1}')" = "$(sha256sum "$orig" | cut -d' ' -f1)" ] ||
        fail "the upstream tarball of $package does not match its .dsc"
    say "WARNING: the archive did not serve the Debian changes of $package $version;" \
        "building its upstream tarball $(basename "$orig") (checked against the .dsc) without them"
    mkdir -p "$folder"
    tar -xf "$orig" -C "$folder" --strip-components=1
}

# Unpacks the source package PACKAGE=VERSION into $work and prints its folder.
fetch_source() {
    local package=$1 version=$2 upstream folder
    upstream=${version#*:}
    upstream=${upstream%-*}
    folder=$work/src/$package/$package-$upstream
    if [ ! -f "$folder/.unpacked" ]; then
        rm -rf "$work/src/$package"
        mkdir -p "$work/src/$package"
        say "apt-get source $package=$version"
        if ! (cd "$work/src/$package" &&
            with_apt_state apt-get "${apt_options[@]}" -qq source "$package=$version" >&2); then
            unpack_upstream_only "$package" "$version" "$folder"
        fi
        [ -d "$folder" ] || fail "the source of $package did not unpack into $folder"
        touch "$folder/.unpacked"
    fi
    printf '%s\n' "$folder"
}

# ---------------------------------------------------------------------------
# Targets: each has <target>_packages (its default list), <target>_check
# (tools it needs) and one build function per package, run in the unpacked
# source folder with $prefix set. A function's text is part of the stamp, so
# changing a recipe rebuilds that package alone.

mingw=x86_64-w64-mingw32

x86_64_w64_mingw32_packages() { echo libsdl2 freetype libepoxy googletest libstb; }

x86_64_w64_mingw32_check() {
    local tool
    for tool in $mingw-gcc-posix $mingw-g++-posix cmake meson ninja pkg-config; do
        command -v "$tool" >/dev/null || fail "$tool is missing (./setup.sh windows installs it)"
    done
    # zlib is built by Debian for this target: libz-mingw-w64-dev.
    [ -f /usr/$mingw/include/zlib.h ] || fail "zlib for $mingw is missing: install libz-mingw-w64-dev"
}

# A CMake toolchain for the library builds (the project has its own in cmake/).
x86_64_w64_mingw32_cmake() {
    rm -rf build # a changed recipe starts from a fresh cache
    cmake -S . -B build -G Ninja \
        -DCMAKE_SYSTEM_NAME=Windows \
        -DCMAKE_SYSTEM_PROCESSOR=x86_64 \
        -DCMAKE_C_COMPILER=$mingw-gcc-posix \
        -DCMAKE_CXX_COMPILER=$mingw-g++-posix \
        -DCMAKE_RC_COMPILER=$mingw-windres \
        -DCMAKE_FIND_ROOT_PATH="/usr/$mingw;$prefix" \
        -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER \
        -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY \
        -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DBUILD_SHARED_LIBS=OFF \
        "$@" >&2
    cmake --build build -j "$jobs" >&2
    cmake --install build >&2
}

# SDL2, static: video (the Windows driver with WGL), events, timers, threads
# and the loader for opengl32.dll; no audio, joystick, haptic, sensors,
# rendering back ends or Direct3D.
x86_64_w64_mingw32_build_libsdl2() {
    x86_64_w64_mingw32_cmake \
        -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_STATIC_PIC=OFF -DSDL_TEST=OFF \
        -DSDL_AUDIO=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF \
        -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF \
        -DSDL_RENDER=OFF -DSDL_DIRECTX=OFF -DSDL_RENDER_D3D=OFF -DSDL_WASAPI=OFF \
        -DSDL_VULKAN=OFF -DSDL_OPENGLES=OFF -DSDL_OPENGL=ON \
        -DSDL_VIDEO=ON -DSDL_EVENTS=ON -DSDL_TIMERS=ON -DSDL_THREADS=ON \
        -DSDL_LOADSO=ON -DSDL_FILE=ON -DSDL_FILESYSTEM=ON -DSDL_CPUINFO=ON \
        -DSDL_ATOMIC=ON
}

# FreeType, static, reading TrueType and OpenType faces: no bzip2, PNG,
# HarfBuzz or Brotli. Its gzip reader uses mingw-w64's static zlib, the one
# the program links, rather than a copy of its own whose symbols would clash.
x86_64_w64_mingw32_build_freetype() {
    x86_64_w64_mingw32_cmake \
        -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY=/usr/$mingw/lib/libz.a \
        -DZLIB_INCLUDE_DIR=/usr/$mingw/include \
        -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

# libepoxy, static, with WGL and without EGL or X11.
x86_64_w64_mingw32_build_libepoxy() {
    cat >cross.txt <<EOF
[binaries]
c = '$mingw-gcc-posix'
cpp = '$mingw-g++-posix'
ar = '$mingw-ar'
strip = '$mingw-strip'
windres = '$mingw-windres'
pkg-config = 'pkg-config'

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
EOF
    rm -rf build
    PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig meson setup build --cross-file cross.txt \
        --prefix "$prefix" --libdir lib --buildtype release --default-library static \
        -Degl=no -Dglx=no -Dx11=false -Dtests=false -Ddocs=false >&2
    ninja -C build -j "$jobs" >&2
    ninja -C build install >&2
}

# GoogleTest and GoogleMock, static.
x86_64_w64_mingw32_build_googletest() {
    x86_64_w64_mingw32_cmake -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=ON
}

# stb: the headers and a stb.pc as Debian's libstb-dev has them (the build
# machine's copy lies among its own headers, out of a cross build's reach),
# and a static libstb with the image writer the tests make fixtures with (the
# program compiles the parts it uses itself). CC: the target's C compiler.
install_stb() {
    local cc=$1 ar=$2
    mkdir -p "$prefix/include/stb" "$prefix/lib/pkgconfig"
    cp stb_*.h "$prefix/include/stb/"
    printf '#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include "stb_image_write.h"\n' >stb_image_write.c
    "$cc" -O2 -c stb_image_write.c -o stb_image_write.o
    rm -f "$prefix/lib/libstb.a"
    "$ar" rcs "$prefix/lib/libstb.a" stb_image_write.o
    printf '%s\n' "prefix=$prefix" 'includedir=${prefix}/include/stb' 'libdir=${prefix}/lib' '' \
        'Name: stb' 'Description: single-file public domain libraries for C/C++' 'Version: 0.0' \
        'Libs: -L${libdir} -lstb' 'Cflags: -I${includedir}' >"$prefix/lib/pkgconfig/stb.pc"
}

x86_64_w64_mingw32_build_libstb() { install_stb $mingw-gcc-posix $mingw-ar; }

# The browser (emscripten). Its own ports of these libraries download their
# sources at build time, so they are built here like the others; zlib too,
# which emscripten has only as such a port.
wasm32_emscripten_packages() { echo zlib libsdl2 freetype googletest; }

wasm32_emscripten_check() {
    local tool
    for tool in emcc emcmake emconfigure emmake node cmake ninja make; do
        command -v "$tool" >/dev/null || fail "$tool is missing (./setup.sh web installs it)"
    done
    # Debian's emscripten finds its JavaScript modules (acorn) only there.
    export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
}

wasm32_emscripten_cmake() {
    emcmake cmake -S . -B build -G Ninja \
        -DCMAKE_FIND_ROOT_PATH="$prefix" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DBUILD_SHARED_LIBS=OFF \
        "$@" >&2
    cmake --build build -j "$jobs" >&2
    cmake --install build >&2
}

# zlib, static, through its own configure (Debian's source drops the files its
# CMake build wants for Windows).
wasm32_emscripten_build_zlib() {
    emconfigure ./configure --static --prefix="$prefix" >&2
    emmake make -j "$jobs" libz.a >&2
    emmake make install >&2
}

# SDL2, static: video (the canvas, WebGL through emscripten's GL), events
# (keyboard, mouse, pointer lock, full screen) and timers; no audio, joystick,
# haptic, sensors, threads or rendering back ends.
wasm32_emscripten_build_libsdl2() {
    wasm32_emscripten_cmake \
        -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
        -DSDL_AUDIO=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF \
        -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF \
        -DSDL_RENDER=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF \
        -DSDL_VIDEO=ON -DSDL_EVENTS=ON -DSDL_TIMERS=ON -DSDL_FILE=ON -DSDL_FILESYSTEM=ON
}

# FreeType, static, reading TrueType and OpenType faces, with the zlib built
# above (its own copy of zlib would clash with it at link time); no bzip2,
# PNG, HarfBuzz or Brotli.
wasm32_emscripten_build_freetype() {
    wasm32_emscripten_cmake \
        -DFT_REQUIRE_ZLIB=ON -DZLIB_ROOT="$prefix" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

# GoogleTest and GoogleMock, static, with exceptions as the tests use them.
wasm32_emscripten_build_googletest() {
    wasm32_emscripten_cmake -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=ON \
        -DCMAKE_CXX_FLAGS=-fexceptions
}

# ---------------------------------------------------------------------------

name=${target//-/_}
declare -F "${name}_packages" >/dev/null || fail "unknown target $target (known: x86_64-w64-mingw32, wasm32-emscripten)"
[ ${#packages[@]} -gt 0 ] || read -r -a packages <<<"$("${name}_packages")"
"${name}_check"
for package in "${packages[@]}"; do
    declare -F "${name}_build_$package" >/dev/null || fail "no recipe for $package on $target"
done

mkdir -p "$prefix/stamps" "$work"
# One run at a time per target: two builds into one prefix would mix.
exec 9>"$cache/$target.lock"
flock 9

# A stamp holds the package's version and the hash of its recipe.
stamp_text() { printf '%s %s\n' "$1" "$(declare -f "${name}_build_$2" "${name}_cmake" 2>/dev/null | sha256sum | cut -c1-16)"; }

with_apt_state prepare_apt || exit 1
for package in "${packages[@]}"; do
    stamp=$prefix/stamps/$package
    # The highest version whose files the archive serves: an index can list a
    # security update whose files its mirror does not hold.
    folder=""
    built=""
    for version in $(source_versions "$package"); do
        if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$(stamp_text "$version" "$package")" ]; then
            built=$version
            break
        fi
        if folder=$(fetch_source "$package" "$version"); then
            break
        fi
        say "$package $version could not be fetched; trying the next lower version"
        folder=""
    done
    if [ -n "$built" ]; then
        say "$package $built is built"
        continue
    fi
    [ -n "$folder" ] || fail "the archive serves no source package $package"
    say "building $package $version for $target (log: $work/$package.log)"
    started=$(date +%s)
    if ! (cd "$folder" && "${name}_build_$package") >"$work/$package.log" 2>&1; then
        tail -n 30 "$work/$package.log" >&2
        fail "building $package failed (log: $work/$package.log)"
    fi
    stamp_text "$version" "$package" >"$stamp"
    say "$package $version built in $(($(date +%s) - started)) s"
done
printf '%s\n' "$prefix"
