#!/usr/bin/env bash
# Runs a cross-built test program under wine for CTest (the Windows build's
# emulator): wine_test_program.sh WINE PROGRAM [ARGUMENTS...].
# Once in some thousands of starts, wine ends with status 1 within a few
# milliseconds, printing nothing, before the program has run. A test program
# always prints (GoogleTest's first line, or its list of cases), so a run that
# printed nothing and failed never ran the test: it is started again, at most
# twice, and the retry is said on standard error. A run that printed anything
# keeps its output and its status, whatever they are.
set -uo pipefail
output=$(mktemp "${TMPDIR:-/tmp}/vantorel-wine-test-XXXXXX") || exit 1
trap 'rm -f "$output"' EXIT
status=1
for attempt in 1 2 3; do
    "$@" >"$output" 2>&1
    status=$?
    if [ "$status" -eq 0 ] || [ -s "$output" ]; then
        cat "$output"
        exit "$status"
    fi
    echo "wine_test_program: wine ended with status $status before ${2:-the program} printed anything (start $attempt of 3)" >&2
done
exit "$status"
