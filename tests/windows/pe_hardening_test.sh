#!/usr/bin/env bash
# The hardening of vantorel.exe, read back from the file with mingw-w64's
# objdump: Windows may load it anywhere, with 64-bit entropy (the
# DYNAMIC_BASE and HIGH_ENTROPY_VA flags, a relocation table, large
# addresses), its data is never run (NX_COMPAT), the program's functions
# check their stack (calls to __stack_chk_fail throughout) and fortified
# memory and string functions check their sizes (calls to __*_chk).
#   pe_hardening_test.sh OBJDUMP EXE
set -euo pipefail
objdump=$1 exe=$2
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
headers=$("$objdump" -p "$exe")
flags=$(sed -n '/^DllCharacteristics/,/^SizeOfStackReserve/p' <<<"$headers")
echo "$flags"
for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
    grep -qw "$flag" <<<"$flags" || fail "DllCharacteristics lacks $flag"
done
characteristics=$(sed -n '/^Characteristics/,/^$/p' <<<"$headers")
grep -q 'large address aware' <<<"$characteristics" || fail "not large address aware"
! grep -q 'relocations stripped' <<<"$characteristics" || fail "relocations stripped: no ASLR"
"$objdump" -h "$exe" | grep -qw '\.reloc' || fail "no .reloc section: no ASLR"

code=$("$objdump" -d --no-show-raw-insn "$exe")
# A few calls come from the runtime itself; the program's own functions
# bring hundreds (265 measured).
protected=$(grep -c 'call.*<__stack_chk_fail>' <<<"$code" || true)
echo "calls to __stack_chk_fail: $protected"
[ "$protected" -ge 100 ] || fail "only $protected calls to __stack_chk_fail: no stack protector"
fortified=$(grep -cE 'call.*<__[a-z]+_chk>' <<<"$code" || true)
echo "calls to fortified functions: $fortified"
[ "$fortified" -ge 1 ] || fail "no call to a fortified function (__*_chk)"

if [ "$failures" -gt 0 ]; then
    exit 1
fi
echo "ASLR with high entropy, DEP, stack protector and fortified functions"
