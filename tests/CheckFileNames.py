#!/usr/bin/python3
"""Names at file level (in an anonymous namespace, or static at namespace scope) must be unique
among the source files compiled into one target: the unity build puts up to sixteen files into
one batch, where two such names clash, or worse, where two overloads of a helper silently meet.

    CheckFileNames.py GROUP=DIR[,DIR...] [GROUP=DIR...]

Each group is one target: every .cpp below its folders counts together. Prints each name defined
in more than one file of a group with the places, and exits 1 when there is any."""
import collections
import re
import os
import subprocess
import sys


# GoogleTest's macros read as functions to ctags; its printers are overloads that GoogleTest finds
# by the argument's type, so one a file is how they are meant to be.
EXEMPT = {"TEST", "TEST_F", "TEST_P", "TYPED_TEST", "INSTANTIATE_TEST_SUITE_P", "PrintTo"}


def file_level_names(paths):
    """(path, name, line) of every name the files define at file level, read with universal-ctags."""
    out = subprocess.run(
        ["ctags", "--language-force=C++", "--kinds-C++=-p", "--fields=+nsZK", "--fields-C++=+{properties}", "--sort=no",
         "--extras=-q", "-o", "-", *paths],
        check=True, capture_output=True, text=True).stdout
    names = []
    for line in out.splitlines():
        if line.startswith("!_"):
            continue
        parts = line.split("\t")
        name, path = parts[0], parts[1]
        fields = dict(f.split(":", 1) for f in parts[3:] if ":" in f)
        scope = fields.get("scope", "")
        kind = parts[3] if len(parts) > 3 else ""
        line_no = fields.get("line", "0")
        properties = fields.get("properties", "")
        if kind in ("namespace", "macro", "local", "parameter", "label") or name in EXEMPT:
            continue
        # Directly in an anonymous namespace (a member of a class in one is not a file-level name).
        if scope.startswith("namespace:__anon") and "::" not in scope.split(":", 1)[1]:
            names.append((path, name, line_no))
        elif not scope and ("static" in properties.split(",") or (
                kind == "variable" and re.match(r"/\^\s*(constexpr|const)\b", parts[2]))):
            # static, or const at namespace scope: internal linkage all the same
            names.append((path, name, line_no))
    return names


def main(argv):
    clashes = 0
    for group in argv:
        label, _, folders = group.partition("=")
        defined = collections.defaultdict(list)
        paths = []
        for folder in folders.split(","):
            for root, _, files in os.walk(folder):
                paths += [os.path.join(root, f) for f in sorted(files) if f.endswith(".cpp")]
        seen = set()
        for path, name, line_no in file_level_names(sorted(paths)) if paths else []:
            if (path, name) not in seen:
                seen.add((path, name))
                defined[name].append(f"{path}:{line_no}")
        for name in sorted(defined):
            places = defined[name]
            if len(places) > 1:
                clashes += 1
                print(f"{label}: \"{name}\" is defined at file level in {len(places)} files: "
                      + ", ".join(places))
    if clashes:
        print(f"{clashes} file-level name(s) defined in more than one file of a target")
        return 1
    print("every file-level name is unique within its target")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
