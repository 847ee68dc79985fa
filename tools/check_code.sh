#!/usr/bin/env bash
# The conventions of docs/conventions.md, checked on every source file of ours:
# formatting (clang-format), naming and braces (clang-tidy, .clang-tidy), no
# test of the operating system outside files named for a target, no test
# preset choosing tests by name, and every header compiling on its own. The includes between the layers are
# checked by the tests (tests/layers). Usage: tools/check_code.sh [BUILD_DIR]
# (default build/default, configured with the default preset when missing).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build/default}
jobs=${CHECK_JOBS:-$(nproc)} # fewer on a shared machine

say() { printf 'check: %s\n' "$*"; }

mapfile -t files < <(find app bench camera input platform render tests tools \
    \( -name '*.h' -o -name '*.cpp' \) -not -path 'tests/layers/back_edge/*' | sort)

say "test presets choose tests by label"
cmake -DPRESETS="$root/CMakePresets.json" -P "$root/tools/check_test_presets.cmake"

say "clang-format on ${#files[@]} files"
clang-format --dry-run -Werror "${files[@]}"

say "file headers and constant names"
status=0
for f in "${files[@]}"; do
    if [[ $f == *.h ]] && { [ "$(sed -n 1p "$f")" != "#pragma once" ] || [[ "$(sed -n 2p "$f")" != //* ]]; }; then
        echo "$f: a header opens with #pragma once and a comment of what it holds"
        status=1
    fi
done
for f in "${files[@]}"; do
    header=${f%.cpp}.h
    if [[ $f == *.cpp && -f $header ]] && ! grep -m1 '^#include' "$f" | grep -qE "^#include \"($header|${header##*/})\""; then
        echo "$f: its own header $header comes first"
        status=1
    fi
done
# Constants are camelBack like variables; clang-tidy cannot tell a k prefix
# from camelBack, so it is looked for here (names of other libraries, after
# a ::, are theirs).
if grep -nE '(^|[^:A-Za-z0-9_])k[A-Z][a-z][A-Za-z0-9]*' "${files[@]}" | grep -v '^[^:]*:[0-9]*:\s*//'; then
    echo "the names above carry a k prefix; constants are named like variables"
    status=1
fi
# What differs between targets lives in files named for the target
# (foo_windows.cpp, foo_posix.cpp, foo_linux.cpp, foo_web.cpp), chosen by
# CMake: a test of the operating system anywhere else is refused.
target_macros='_WIN32|_WIN64|__MINGW32__|__MINGW64__|__CYGWIN__|__EMSCRIPTEN__|__linux__|__linux|__gnu_linux__|__unix__|__unix|__APPLE__'
for f in "${files[@]}"; do
    stem=$(basename "${f%.*}")
    [[ $stem =~ _(windows|posix|linux|web)(_test)?$ ]] && continue
    if grep -nE "^[[:space:]]*#[[:space:]]*(if|ifdef|ifndef|elif|elifdef|elifndef)\b.*\b($target_macros)\b" "$f"; then
        echo "$f: tests the operating system; put what differs in a file named for the target"
        status=1
    fi
done
# The C library's sine, cosine and arctangent round differently on each
# target, so the program's angles come from platform/math/trigonometry.h.
# Tests and benchmarks call the C library on purpose, as a reference.
trig_call='(std::|[^A-Za-z0-9_:.>]|^)(__builtin_)?(sin|cos|tan|asin|acos|atan|atan2|sincos)[fl]?[[:space:]]*\('
for f in "${files[@]}"; do
    [[ $f == platform/math/trigonometry.* || $f == tests/* || $f == bench/* || $f == tools/* ]] && continue
    if grep -nE "$trig_call" "$f" | grep -vE '^[0-9]+:[[:space:]]*//'; then
        echo "$f: calls the C library's trigonometry; use trig:: (platform/math/trigonometry.h)"
        status=1
    fi
done
[ "$status" -eq 0 ] || exit 1

[ -f "$build/compile_commands.json" ] || cmake --preset default >/dev/null
say "every header on its own"
cmake --build "$build" --target vantorel_header_check -j "$jobs" >/dev/null

say "clang-tidy on the compile database's files of ours"
# run-clang-tidy prints every command it runs; only the findings matter.
if ! run-clang-tidy -p "$build" -j "$jobs" -quiet \
    "$root/(app|bench|camera|input|platform|render|tests|tools)/" >"$build/clang-tidy.log" 2>&1; then
    grep -E 'error:|warning:' "$build/clang-tidy.log" | sort -u
    say "clang-tidy found the above (full log: $build/clang-tidy.log)"
    exit 1
fi
say "all conventions hold"
