#!/bin/sh
# Runs a test program for ctest and passes its output and exit code on. A run that succeeded
# without running a test (each skipped itself) answers 77, which ctest counts as skipped; a
# failing run always keeps its own code, so a failure can never pass for a skip.
#   RunSuite.sh <pattern of the no-test line> <program> <arguments>
pattern=$1
shift
output=$(mktemp) || exit 1
"$@" >"$output" 2>&1
code=$?
cat "$output"
if [ "$code" -eq 0 ] && grep -q -e "$pattern" "$output"; then
    code=77
fi
rm -f "$output"
exit "$code"
