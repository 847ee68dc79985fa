#!/usr/bin/env bash
# tools/windows/wine_test_program.sh against a stand-in for wine that counts
# its starts and, by the table below, ends silently with a status for its
# first starts, then prints and ends with another.
#   wine_test_program_test.sh SCRIPT WORK_FOLDER
set -euo pipefail
script=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The stand-in: SILENT_STARTS silent ends with SILENT_STATUS, then "ran"
# and FINAL_STATUS.
cat >"$work/wine" <<'WINE'
#!/usr/bin/env bash
count=$(( $(cat "$STARTS" 2>/dev/null || echo 0) + 1 ))
echo "$count" >"$STARTS"
if [ "$count" -le "$SILENT_STARTS" ]; then exit "$SILENT_STATUS"; fi
echo "ran $1"
exit "$FINAL_STATUS"
WINE
chmod +x "$work/wine"

# case|silent starts|their status|final status|expected: status|starts|retries said|output
cases='one silent failure, then the run  |1|1|0|0|2|1|ran test.exe
a run that prints and fails          |0|1|3|3|1|0|ran test.exe
silent every time                    |5|1|0|1|3|3|
a silent success is a success        |1|0|0|0|1|0|
two silent failures, then a failure  |2|1|4|4|3|2|ran test.exe'
while IFS='|' read -r name silent silent_status final want_status want_starts want_said want_output; do
    name=${name%"${name##*[![:space:]]}"}
    rm -f "$work/starts"
    set +e
    output=$(STARTS=$work/starts SILENT_STARTS=$silent SILENT_STATUS=$silent_status \
        FINAL_STATUS=$final bash "$script" "$work/wine" test.exe 2>"$work/stderr")
    status=$?
    set -e
    starts=$(cat "$work/starts")
    said=$(grep -c "before test.exe printed anything" "$work/stderr" || true)
    [ "$status" = "$want_status" ] || fail "$name: status $status, not $want_status"
    [ "$starts" = "$want_starts" ] || fail "$name: $starts starts, not $want_starts"
    [ "$said" = "$want_said" ] || fail "$name: $said retries said on standard error, not $want_said"
    [ "$output" = "$want_output" ] || fail "$name: output '$output', not '$want_output'"
done <<<"$cases"

[ "$failures" -eq 0 ] || exit 1
echo "wine_test_program: every case holds"
