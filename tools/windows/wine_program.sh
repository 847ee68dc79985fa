#!/usr/bin/env bash
# Starts the Windows program VANTOREL_WINDOWS_EXE names under wine, from its
# own folder, with the arguments given: the program tools/run_headless.sh runs
# for `./setup.sh windows run` without a display. Its exit code is the
# program's.
set -euo pipefail
exe=${VANTOREL_WINDOWS_EXE:?the Windows program to start}
cd "$(dirname "$exe")"
exec wine "$exe" "$@"
