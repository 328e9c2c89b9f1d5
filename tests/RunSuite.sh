#!/bin/sh
# Runs a test program for ctest and passes its output and exit code on.
#   RunSuite.sh <program> <arguments>
#
# The tests run in a random order, so that a test that leans on what an earlier one left behind
# shows at once. The seed changes from run to run and is printed; TARVEX_TEST_SEED=<seed> runs
# the same order again (ctest passes the variable on).
#
# A run where any test skipped itself answers 77, which ctest counts as skipped and lists under
# the tests that did not run: a skip inside a passing suite must not look like a pass. The
# output names the skipped tests and how many passed. A failing run always keeps its own code,
# so a failure can never pass for a skip.
#
# The program runs in a working folder of its own, made for the run inside the current one: the
# tests write into their own temporary areas only, so a file left there fails the run (and the
# folder stays, with what was left, to be looked at). Suites that ctest runs side by side each
# have their own, so one suite's leftover is never blamed on another.
#
# The home folder and the XDG folders (settings, caches, data, the runtime folder) are the
# suite's own too, in its working folder: a tool a test starts that writes its own files there
# (a browser's settings, a window manager's log) would otherwise write into the user's home. A
# test points such a tool at its own temporary area; a file left in the suite's home fails the
# run like a file left in the working folder, and is named. An empty folder there (a sound
# library's runtime folder, made as it looks for a server) holds nothing and goes with the home.
#
# Nor may a test write at the top of the file system: a folder setting a test left empty, joined
# to a file name, names a file there ("/Race Result01.dat"), which only a user who may write there
# (root) can make. For such a user the top folder is listed before and after the run: a name that
# appeared there fails the run and is named. Only new names count: a file already there that is
# written again (left by an older build's tests, which may still run beside these on a shared
# machine) cannot be told from one another process writes, and would fail runs that wrote nothing.
# TARVEX_WATCHED_ROOT names another folder to watch (the runner's own test plants files in one of
# its own); set empty, nothing is watched.
seed=${TARVEX_TEST_SEED:-}
if [ -z "$seed" ]; then
    # Google Test takes 1 to 99999 (0 would be its own choice, which it prints but we could not
    # pass on to a replay).
    seed=$(( $(od -An -N4 -tu4 /dev/urandom) % 99999 + 1 ))
fi
echo "Tests in random order, seed $seed (replay: TARVEX_TEST_SEED=$seed ctest -R <test>)"
output=$(mktemp) || exit 1
program=$1
shift
case "$program" in
    */*) [ "${program#/}" = "$program" ] && program="$PWD/$program" ;;
esac
work=$(mktemp -d "$PWD/suite-work.XXXXXX") || exit 1
root=${TARVEX_WATCHED_ROOT-/}
rootlist=
if [ -n "$root" ] && [ -w "$root" ]; then
    rootlist=$(mktemp) || exit 1
    ls -A "$root" >"$rootlist"
fi
home="$work/.home"
mkdir -p "$home/.config" "$home/.cache" "$home/.local/share" "$home/run" || exit 1
chmod 0700 "$home/run"
(cd "$work" && HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
    XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/run" \
    exec "$program" "$@" --gtest_shuffle "--gtest_random_seed=$seed") >"$output" 2>&1
code=$?
cat "$output"
left=$(cd "$work" && find . -mindepth 1 ! -path ./.home ! -path './.home/*' | sort)
inhome=$(cd "$home" && find . -mindepth 1 ! -type d | sort)
inroot=
if [ -n "$rootlist" ]; then
    inroot=$(ls -A "$root" | grep -vxF -f "$rootlist")
    rm -f "$rootlist"
fi
if [ -n "$inroot" ]; then
    echo "FAILED: these appeared at the top of the file system ($root) while the tests ran:"
    echo "$inroot" | sed 's/^/  /'
    [ "$code" -eq 0 ] || [ "$code" -eq 77 ] && code=1
fi
if [ -n "$left" ] || [ -n "$inhome" ]; then
    if [ -n "$left" ]; then
        echo "FAILED: the tests left these in their working folder $work:"
        echo "$left" | sed 's/^\.\//  /'
    fi
    if [ -n "$inhome" ]; then
        echo "FAILED: the tests left these in their home folder $home:"
        echo "$inhome" | sed 's/^\.\//  /'
    fi
    [ "$code" -eq 0 ] || [ "$code" -eq 77 ] && code=1
    rm -f "$output"
    exit "$code"
fi
# Only folders are left in the home.
rm -r "$home"
rmdir "$work"
if [ "$code" -eq 0 ] && grep -q -e '^\[  SKIPPED \]' "$output"; then
    passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\..*/\1/p' "$output")
    skipped=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\{0,1\}, listed below:.*/\1/p' "$output")
    echo "SKIPPED ${skipped:-some} test(s) of this suite, ${passed:-0} passed:"
    # The listing at the end names each skipped test once, without its time.
    grep -e '^\[  SKIPPED \] [^0-9]' "$output" | grep -v -e ' ms)$' | sed 's/^\[  SKIPPED \] /  /'
    code=77
fi
rm -f "$output"
exit "$code"
