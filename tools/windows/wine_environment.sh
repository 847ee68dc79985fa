# shellcheck shell=bash
# Sourced by setup.sh and bench/tour/compare_with_windows.sh: the settings of
# every wine run of the project, given the repository's root.
#   wine_environment ROOT
# One prefix for all the Windows passes (the unit tests, the end-to-end
# tests, `./setup.sh windows run` and the benchmark): ROOT/build/wine. A
# private home (ROOT/build/wine-home) and wine's menu builder off, so no
# run writes menu entries or desktop links into the developer's own home.
# No debug output, and no offer to install the .NET and HTML engines into a
# new prefix. The windows-test test preset and tests/windows set the same.
wine_environment() {
    local root=$1
    export WINEPREFIX=$root/build/wine
    export HOME=$root/build/wine-home
    export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share
    export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    mkdir -p "$HOME"
}
