#!/usr/bin/python3
"""Names at file level (in an anonymous namespace, also one inside a named namespace, static or
const at namespace scope, the values of an unscoped enum at namespace scope, and the types a file
defines outside any class or function) must be unique among the source files compiled into one
target: the unity build puts up to sixteen files into one batch, where two such names clash, or
worse, where two overloads of a helper silently meet. Nor may such a name be a function or variable
that another file of the target defines for all (neither static nor in an anonymous namespace): in
a batch that file's header declares it beside the file-level one, and a call becomes ambiguous or
picks the other.

    CheckFileNames.py GROUP=DIR[,DIR...] [GROUP=DIR...]

Each group is one target: every .cpp below its folders counts together. Prints each name defined
in more than one file of a group, or defined at file level in one and for all in another, with
the places, and exits 1 when there is any."""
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


# A variable declared const at namespace scope, attributes ("[[maybe_unused]]") allowed before it:
# internal linkage, as static.
CONST_VARIABLE = re.compile(r"/\^\s*(?:\[\[[^\]]*\]\]\s*)*(?:constexpr|const)\b")
# Types: two files that define one at file level cannot share a batch.
TYPE_KINDS = ("class", "struct", "union", "enum")
# Functions and variables: defined for all (neither static nor in an anonymous namespace), the
# other files of the target see them through a header.
EXPORTABLE_KINDS = ("function", "variable")


def _is_anonymous(component):
    return component.startswith("__anon")


def file_level_names(paths):
    """(path, name, line, exported) of every name the files define at file level, read with
    universal-ctags, and of every function or variable they define for all (exported).

    A name is at file level when only namespaces stand around it (or nothing, at the top) and
    one of them is anonymous (at the top, or nested in a named one), or when it has internal
    linkage there (static, or a namespace-scope const), or when it is a type. An enumerator of an
    unscoped enum stands in the scope around its enum and counts wherever only namespaces stand
    around that: the linker never sees it.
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
            # static, or const at namespace scope: internal linkage all the same; a type is the
            # file's own
            internal = ("static" in properties or (kind == "variable" and CONST_VARIABLE.match(pattern))
                        or kind in TYPE_KINDS)
        chain = scope.split(":", 1)[1].split("::") if scope else []
        if scope and not scope.startswith("namespace:"):
            continue  # a member of a class, or a function's own
        prefixes = ["::".join(chain[:i + 1]) for i in range(len(chain))]
        if not all(kinds[path].get(p, "namespace") == "namespace" for p in prefixes):
            continue
        qualified = "::".join([c for c in chain if not _is_anonymous(c)] + [name])
        if internal or any(_is_anonymous(c) for c in chain):
            names.append((path, qualified, line_no, False))
        elif kind in EXPORTABLE_KINDS:
            names.append((path, qualified, line_no, True))
    return names


def main(argv):
    clashes = 0
    for group in argv:
        label, _, folders = group.partition("=")
        defined = collections.defaultdict(list)
        exported = collections.defaultdict(list)
        paths = []
        for folder in folders.split(","):
            for root, _, files in os.walk(folder):
                paths += [os.path.join(root, f) for f in sorted(files) if f.endswith(".cpp")]
        seen = set()
        for path, name, line_no, for_all in file_level_names(sorted(paths)) if paths else []:
            if (path, name, for_all) not in seen:
                seen.add((path, name, for_all))
                (exported if for_all else defined)[name].append((path, line_no))
        for name in sorted(defined):
            places = defined[name]
            files = {path for path, _ in places}
            others = [(path, line_no) for path, line_no in exported.get(name, []) if path not in files]
            if len(places) > 1:
                clashes += 1
                print(f"{label}: \"{name}\" is defined at file level in {len(places)} files: "
                      + ", ".join(f"{path}:{line_no}" for path, line_no in places))
            elif others:
                clashes += 1
                print(f"{label}: \"{name}\" is defined at file level in {places[0][0]}:{places[0][1]} and for all in "
                      + ", ".join(f"{path}:{line_no}" for path, line_no in others))
    if clashes:
        print(f"{clashes} file-level name(s) clash with a name of another file of their target")
        return 1
    print("every file-level name is unique within its target")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
