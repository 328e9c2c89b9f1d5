#!/usr/bin/python3
"""Names at file level (in an anonymous namespace, also one inside a named namespace, static or
const at namespace scope, and the values of an unscoped enum at namespace scope) must be unique among
the source files compiled into one target: the unity build puts up to sixteen files into one
batch, where two such names clash, or worse, where two overloads of a helper silently meet.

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


def _tags(paths):
    """The tags universal-ctags reads from the files: (path, name, kind, pattern, fields) each."""
    out = subprocess.run(
        ["ctags", "--language-force=C++", "--kinds-C++=-p", "--fields=+nsZK", "--fields-C++=+{properties}", "--sort=no",
         "--extras=-q", "-o", "-", *paths],
        check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        if line.startswith("!_"):
            continue
        parts = line.split("\t")
        fields = dict(f.split(":", 1) for f in parts[3:] if ":" in f)
        kind = parts[3] if len(parts) > 3 else ""
        yield parts[1], parts[0], kind, parts[2], fields


def _is_anonymous(component):
    return component.startswith("__anon")


def file_level_names(paths):
    """(path, name, line) of every name the files define at file level, read with universal-ctags.

    A name is at file level when only namespaces stand around it (or nothing, at the top) and
    one of them is anonymous (at the top, or nested in a named one), or when it has internal
    linkage there (static, or a namespace-scope const). An enumerator of an unscoped enum stands
    in the scope around its enum and counts wherever only namespaces stand around that: the
    linker never sees it.
    A name inside a named namespace is given with that namespace: two anonymous namespaces in
    different named ones do not clash."""
    tags = list(_tags(paths))
    # Per file, the kind of every scope a tag opens (its qualified name to its kind), and the
    # properties of each enum, so that a tag's whole scope chain can be read.
    kinds = collections.defaultdict(dict)
    enum_properties = collections.defaultdict(dict)
    for path, name, kind, _, fields in tags:
        scope = fields.get("scope", "")
        qualified = scope.split(":", 1)[1] + "::" + name if scope else name
        kinds[path][qualified] = kind
        if kind == "enum":
            enum_properties[path][qualified] = fields.get("properties", "").split(",")
    names = []
    for path, name, kind, pattern, fields in tags:
        if kind in ("namespace", "macro", "local", "parameter", "label") or name in EXEMPT or _is_anonymous(name):
            continue
        scope = fields.get("scope", "")
        properties = fields.get("properties", "").split(",")
        line_no = fields.get("line", "0")
        if kind == "enumerator" and scope.startswith("enum:"):
            enum = scope.split(":", 1)[1]
            if "scopedenum" in enum_properties[path].get(enum, []):
                continue  # reached only through its enum's name
            # The enumerator stands in the scope its enum stands in, whatever its linkage.
            scope_name = enum.rpartition("::")[0]
            scope = f"{kinds[path].get(scope_name, '')}:{scope_name}" if scope_name else ""
            internal = True
        else:
            # static, or const at namespace scope: internal linkage all the same
            internal = "static" in properties or (kind == "variable" and re.match(r"/\^\s*(constexpr|const)\b", pattern))
        if not scope:
            if internal:
                names.append((path, name, line_no))
            continue
        if not scope.startswith("namespace:"):
            continue  # a member of a class, or a function's own
        chain = scope.split(":", 1)[1].split("::")
        prefixes = ["::".join(chain[:i + 1]) for i in range(len(chain))]
        if all(kinds[path].get(p, "namespace") == "namespace" for p in prefixes) and (
                internal or any(_is_anonymous(c) for c in chain)):
            qualified = "::".join([c for c in chain if not _is_anonymous(c)] + [name])
            names.append((path, qualified, line_no))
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
