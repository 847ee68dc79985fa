#!/usr/bin/env bash
# Every library linked into vantorel.exe has its licence in what the zip and
# the installer carry. The libraries are the link's own list: the archives
# the linker took members from and the objects it loaded (the map file,
# vantorel.exe.map); the folder is what `cmake --install` puts in place,
# which CPack packs into both. Each input must match a row of the table
# below, and the licence file that row names must be installed and say
# what it covers; an input no row knows fails, so a new library cannot slip
# in without its licence.
#   licences_test.sh CMAKE BUILD_FOLDER MAP WORK_FOLDER
set -euo pipefail
cmake=$1 build=$2 map=$3 work=$4
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
rm -rf "$work" && mkdir -p "$work"
"$cmake" --install "$build" --prefix "$work/installed" >/dev/null
installed=$work/installed

# What the linker used: archives (path of "path(member)" lines in the
# section of included members) and loaded objects that are not archives.
inputs=$(awk '
    /^Archive member included/ { members = 1; next }
    /^(Discarded input sections|Memory Configuration|Linker script and memory map)/ { members = 0 }
    members && /^[^ \t]/ { sub(/\(.*/, ""); print }
    /^LOAD / && $2 !~ /\.a$/ && $2 != "dll" { print $2 }
' "$map" | sort -u)
[ -n "$inputs" ] || fail "no linker inputs in $map"
# The members of the project's archives that compile stb's code in.
stb_members=$(grep -cE '^[^ ]*libvantorel_image\.a\((stb_image_library|png_file)\.cpp\.obj\)' "$map" || true)

# input pattern (extended regex on the path) @ licence file @ phrase it holds
table='(^|/)libSDL2\.a$@Licenses/SDL2.txt@Upstream-Name: SDL
(^|/)libfreetype\.a$@Licenses/FreeType.txt@Upstream-Name: FreeType
(^|/)libepoxy\.a$@Licenses/libepoxy.txt@Upstream-Name: libepoxy
(^|/)libz\.a$@Licenses/zlib.txt@Upstream-Name: zlib
(^|/)lib(win)?pthread\.a$@Licenses/mingw-w64-runtime.txt@mingw-w64-libraries/winpthreads
^/usr/x86_64-w64-mingw32/lib/@Licenses/mingw-w64-runtime.txt@Upstream-Name: mingw-w64
/x86_64-w64-mingw32/lib/crt2\.o$@Licenses/mingw-w64-runtime.txt@Upstream-Name: mingw-w64
^/usr/lib/gcc/x86_64-w64-mingw32/[^/]+/(libgcc|libgcc_eh|libstdc\+\+|libssp|libssp_nonshared)\.a$@Licenses/GCC-runtime.txt@GCC RUNTIME LIBRARY EXCEPTION
^/usr/lib/gcc/x86_64-w64-mingw32/[^/]+/crt(begin|end)\.o$@Licenses/GCC-runtime.txt@GCC RUNTIME LIBRARY EXCEPTION
^/usr/lib/gcc/x86_64-w64-mingw32/[^/]+/\.\./\.\./\.\./\.\./x86_64-w64-mingw32/lib/@Licenses/mingw-w64-runtime.txt@Upstream-Name: mingw-w64
^[^/]@LICENSE.txt@MIT License'

# The licence file and phrase for an input, or nothing; the first row wins.
licence_for() {
    local pattern file phrase
    while IFS='@' read -r pattern file phrase; do
        if [[ $1 =~ $pattern ]]; then
            echo "$file@$phrase"
            return
        fi
    done <<<"$table"
}

check_licence() {
    local what=$1 file=$2 phrase=$3
    if [ ! -f "$installed/$file" ]; then
        fail "$what is linked in, but $file is not installed"
    elif ! grep -qF "$phrase" "$installed/$file"; then
        fail "$file, for $what, does not say \"$phrase\""
    else
        echo "$what: $file"
    fi
}

while IFS= read -r input; do
    row=$(licence_for "$input")
    if [ -z "$row" ]; then
        fail "no licence known for $input"
        continue
    fi
    check_licence "$input" "${row%%@*}" "${row#*@}"
done <<<"$inputs"
if [ "$stb_members" -gt 0 ]; then
    check_licence "stb_image and stb_image_write" Licenses/Vantorel-and-stb.txt "stb/stb_image.h"
else
    fail "stb's code is not in the map: the table's stb row is out of date"
fi

if [ "$failures" -gt 0 ]; then
    exit 1
fi
echo "every library linked in has its licence installed"
