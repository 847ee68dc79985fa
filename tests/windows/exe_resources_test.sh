#!/usr/bin/env bash
# vantorel.exe's resources, read back with icoutils' wrestool and icotool:
# an icon group with every size of packaging/icons (the 256-pixel one the
# very PNG of packaging/icons), the version information (numbers and
# strings), and a manifest with per-monitor DPI awareness (v2) and the
# supported systems, and without the legacy-only settings.
#   exe_resources_test.sh EXE ICON_FOLDER VERSION WORK_FOLDER
set -euo pipefail
exe=$1 icons=$2 version=$3 work=$4
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
rm -rf "$work" && mkdir -p "$work"

# The resource types: 3 icon, 14 icon group, 16 version, 24 manifest.
listing=$(wrestool -l "$exe")
echo "$listing"
for type in 3 14 16 24; do
    grep -q -- "--type=$type " <<<"$listing" || fail "no resource of type $type"
done

# The icon group: one icon per size of packaging/icons, 32 bits each.
wrestool -x -t14 -o "$work/vantorel.ico" "$exe" || fail "no icon group to extract"
if [ -f "$work/vantorel.ico" ]; then
    have=$(icotool -l "$work/vantorel.ico" | sed -n 's/.*--width=\([0-9]*\) --height=\1 --bit-depth=32 .*/\1/p' | sort -n | tr '\n' ' ')
    want=$(find "$icons" -name 'vantorel-*.png' | sed 's/.*vantorel-\([0-9]*\)\.png/\1/' | sort -n | tr '\n' ' ')
    [ "$have" = "$want" ] || fail "icon sizes '$have', packaging/icons has '$want'"
    mkdir -p "$work/icons"
    icotool -x -o "$work/icons" "$work/vantorel.ico"
    big=$(find "$work/icons" -name '*_256x256x32.png' | head -n1)
    if [ -z "$big" ]; then
        fail "no 256 x 256 icon"
    else
        cmp -s "$big" "$icons/vantorel-256.png" || fail "the 256 x 256 icon is not packaging/icons/vantorel-256.png"
    fi
fi

# Version information: the fixed part (file and product version as four
# numbers, the signature 0xFEEF04BD first) and the strings, UTF-16 in the
# file (the zero bytes dropped to read them).
IFS=. read -r major minor patch tweak <<<"$version"
words=$(printf '%08x%08x' $(((major << 16) | minor)) $(((${patch:-0} << 16) | ${tweak:-0})))
# The fixed part in little-endian order: signature, structure version, then
# the file version's high and low words.
little() { sed 's/\(..\)\(..\)\(..\)\(..\)/\4\3\2\1/' <<<"$1"; }
fixed="bd04effe00000100$(little "${words:0:8}")$(little "${words:8:8}")"
hex=$(wrestool -x --raw -t16 "$exe" | od -An -tx1 -v | tr -d ' \n')
[[ $hex == *"$fixed$(little "${words:0:8}")$(little "${words:8:8}")"* ]] ||
    fail "the fixed version information is not file and product version $version"
strings=$(wrestool -x --raw -t16 "$exe" | tr -d '\000')
for entry in "ProductNameVantorel" "FileVersion$version" "ProductVersion$version" \
    "CompanyNameThe Vantorel developers" \
    "FileDescriptionInteractive demonstration of a quaternion camera" \
    "LegalCopyrightCopyright (C) " "OriginalFilenamevantorel.exe"; do
    grep -qaF "$entry" <<<"$strings" || fail "version information lacks \"$entry\""
done

# The manifest: per-monitor v2 (with per-monitor v1 for Windows 8.1 and
# early 10), the supported systems from 7 to 11, run as the user.
manifest=$(wrestool -x --raw -t24 "$exe")
for entry in '<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>' \
    '<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>' \
    '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>' \
    '<supportedOS Id="{1f676c76-80e1-4239-95bb-83d0f6d0da78}"/>' \
    '<supportedOS Id="{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"/>' \
    '<supportedOS Id="{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"/>' \
    '<requestedExecutionLevel level="asInvoker" uiAccess="false"/>'; do
    grep -qF "$entry" <<<"$manifest" || fail "the manifest lacks $entry"
done
if [ "$(grep -c '<assembly ' <<<"$manifest")" != 1 ] || ! grep -q '</assembly>' <<<"$manifest"; then
    fail "the manifest is not one assembly"
fi

if [ "$failures" -gt 0 ]; then
    exit 1
fi
echo "icon, version information and manifest as expected"
