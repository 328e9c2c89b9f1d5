#!/usr/bin/python3
"""Each source file and header a change touches compiles on its own. The unity build compiles up to
sixteen files together, and there a file that forgot an include still compiles when a file before
it in its batch included the header; the file-by-file build (TARVEX_UNITY_BUILD=OFF) then breaks.
Compiling every file alone takes far longer than a test pass can give, so this compiles (syntax
only, with its target's own flags) the files the change touches: each .cpp as it stands, each
header as the only include of a file of its own.

    CheckCompilesAlone.py --build BUILD --source SOURCE [--base REV] [--jobs N] [--like FILE] [FILE...]

The change is what differs from REV (TARVEX_CHANGE_BASE when that is set): by default the point
where the branch left main (main or origin/main), or on main itself its last commit (a merge:
everything it brought), together with what is not committed yet. FILEs, when given, are checked
instead. Only files below src/, tests/ (not its fixtures) and bench/ count. Each file is compiled
with the flags compile_commands.json gives its target (a file the build does not know, or a
header, with those of a file beside it, or of --like's). Exits 0 when each compiles, 1 when one
does not, and 77 when there is no change to read (no git, or no commit to compare with)."""
import argparse
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

SKIP = 77
CHECKED_FOLDERS = ("src/", "tests/", "bench/")
LEFT_OUT_FOLDERS = ("tests/fixtures/",)
BATCH_INCLUDE = re.compile(r'^#include "([^"]+)"', re.M)


def compile_flags(build, source):
    """Each source file's path to the directory and arguments its target compiles it with (a
    file compiled in a unity batch: the batch's), the source file and the output left out."""
    build = os.path.realpath(build)
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        commands = json.load(f)
    flags = {}
    for entry in commands:
        args = entry.get("arguments") or shlex.split(entry["command"])
        kept = []
        skip_next = False
        for arg in args[1:]:
            if skip_next:
                skip_next = False
            elif arg in ("-o", "-c", "-MF", "-MT", "-MQ"):
                skip_next = arg != "-c"
            elif arg in ("-MD", "-MMD") or arg == entry["file"]:
                pass
            else:
                kept.append(arg)
        command = (entry["directory"], [args[0]] + kept)
        path = os.path.realpath(entry["file"])
        if path.startswith(build + os.sep) and os.path.basename(os.path.dirname(path)) == "unity":
            with open(path, encoding="utf-8") as batch:
                for included in BATCH_INCLUDE.findall(batch.read()):
                    flags[os.path.realpath(os.path.join(source, included))] = command
        else:
            flags[path] = command
    return flags


def git(source, *args):
    result = subprocess.run(["git", "-C", source, *args], capture_output=True, text=True)
    return result.stdout.strip() if result.returncode == 0 else None


def change_base(source):
    """The commit the change is read against, and what it is; None when there is none."""
    head = git(source, "rev-parse", "HEAD")
    if head is None:
        return None, "no git history"
    for main in ("main", "origin/main"):
        if git(source, "rev-parse", "--verify", "--quiet", main + "^{commit}"):
            base = git(source, "merge-base", "HEAD", main)
            if base and base != head:
                return base, f"where the branch left {main}"
    base = git(source, "rev-parse", "--verify", "--quiet", "HEAD^1")
    return (base, "the last commit") if base else (None, "a single commit")


def changed_files(source, base):
    tracked = git(source, "diff", "--name-only", "--relative", "--diff-filter=d", base) or ""
    untracked = git(source, "ls-files", "--others", "--exclude-standard") or ""
    return sorted(set(tracked.splitlines()) | set(untracked.splitlines()))


def wanted(relative):
    return (relative.endswith((".cpp", ".h")) and relative.startswith(CHECKED_FOLDERS)
            and not relative.startswith(LEFT_OUT_FOLDERS))


def flags_for(path, flags, like):
    """The compile of path: its own, else a .cpp beside it's, else like's."""
    if path in flags:
        return flags[path]
    folder = os.path.dirname(path)
    for other in sorted(flags):
        if os.path.dirname(other) == folder and other.endswith(".cpp"):
            return flags[other]
    return flags.get(like)


def compile_alone(path, command):
    directory, args = command
    env = dict(os.environ, LC_ALL="C")  # the compiler's messages as they read everywhere
    if path.endswith(".h"):
        # A header alone: a file whose only line includes it.
        run = subprocess.run(args + ["-fsyntax-only", "-x", "c++", "-"], cwd=directory, capture_output=True,
                             text=True, input=f'#include "{path}"\n', env=env)
    else:
        run = subprocess.run(args + ["-fsyntax-only", path], cwd=directory, capture_output=True, text=True, env=env)
    errors = [line for line in run.stderr.splitlines() if "error" in line]
    return run.returncode == 0, errors[:5] or run.stderr.splitlines()[:5]


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--base", default=os.environ.get("TARVEX_CHANGE_BASE"))
    parser.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1))
    parser.add_argument("--like")
    parser.add_argument("files", nargs="*")
    args = parser.parse_args(argv)
    source = os.path.realpath(args.source)
    if args.files:
        relatives = [os.path.relpath(os.path.realpath(f), source) for f in args.files]
    else:
        base, what = (args.base, f"from {args.base}") if args.base else change_base(source)
        if base is None:
            print(f"No change to check ({what}): set TARVEX_CHANGE_BASE to the commit to compare with")
            return SKIP
        relatives = changed_files(source, base)
        print(f"The change read against {base[:12]} ({what})")
    relatives = [r for r in relatives if wanted(r) and os.path.isfile(os.path.join(source, r))]
    flags = compile_flags(args.build, source)
    like = os.path.realpath(args.like) if args.like else None
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        jobs = {}
        for relative in relatives:
            path = os.path.join(source, relative)
            command = flags_for(path, flags, like)
            if command is None:
                print(f"{relative}: no compile command for its folder (is it part of a target?)")
                failed += 1
                continue
            jobs[relative] = pool.submit(compile_alone, path, command)
        for relative, job in jobs.items():
            ok, errors = job.result()
            if not ok:
                failed += 1
                print(f"{relative} does not compile on its own:")
                for line in errors:
                    print("    " + line)
    if failed:
        print(f"{failed} of {len(relatives)} file(s) the change touches do not compile on their own")
        return 1
    print(f"each of the {len(relatives)} file(s) the change touches compiles on its own")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
