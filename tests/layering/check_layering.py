#!/usr/bin/env python3
"""Checks the layering of the build against its sources.

Reads the target graph that the configure step writes (target_graph.txt) and
the #include lines ("..." and <...>) of every source and exposed header.
Every include is resolved to the real file it names, the way the compiler
finds it (next to the including file first, then from the source root, where
the exposed headers are, and for the tests also from tests/), and that file's
owner is looked up by its path, however the include spells it. It fails when
  - a file includes a file of a target that its own target does not link,
    directly or through the public links of what it links;
  - a file includes another target's file that the target does not expose
    (one of its sources), or a file of the tree that no target owns (test
    helpers under tests/ excepted, for the tests' own targets);
  - an exposed header of another target is included under any name but its
    exposed one ("input/loader.h", never "../input/loader.h");
  - a target of the Qt-free core links a Qt module or a window library of
    Windows, directly or not, or one of its files includes a Qt header.

Usage: check_layering.py <target_graph.txt> <source root>
"""

import os
import re
import sys
from collections import defaultdict

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^">]+)[">]', re.MULTILINE)
SOURCE_NAME = re.compile(r'[^\s,:<>$;]+\.(?:cpp|cc|h|hpp)')
LINK_ONLY = re.compile(r'^\$<LINK_ONLY:(.*)>$')
QT_HEADER = re.compile(r'^Q[A-Za-z]*(/|$)')
# The libraries of Windows' windows, dialogs and shell: the command line and
# the core need none of them.
WINDOW_LIBRARIES = {"user32", "gdi32", "comdlg32", "comctl32", "shell32", "uxtheme", "dwmapi", "imm32"}
# Folders whose targets are tests, benchmarks or fuzz targets: they may use
# the helpers under tests/ that belong to no target.
TEST_FOLDERS = ("tests", "bench", "fuzz")


def read_graph(path):
    targets = {}  # name -> (type, folder)
    sources = defaultdict(list)
    links = defaultdict(list)  # what the target itself compiles and links with
    public = defaultdict(list)  # what it passes on to targets that link it
    everything = defaultdict(list)  # every library it links, private ones too
    exposed = {}  # "folder/name.h" -> target
    core = []
    with open(path, encoding="utf-8") as graph:
        for line in graph:
            kind, *fields = line.rstrip("\n").split("\t")
            if kind == "target":
                targets[fields[0]] = (fields[1], fields[2])
            elif kind == "source":
                sources[fields[0]].extend(SOURCE_NAME.findall(fields[1]))
            elif kind in ("LINK_LIBRARIES", "INTERFACE_LINK_LIBRARIES"):
                name, link = fields
                private = LINK_ONLY.match(link)
                library = private.group(1) if private else link
                everything[name].append(library)
                if kind == "LINK_LIBRARIES":
                    links[name].append(library)
                elif not private:
                    public[name].append(library)
            elif kind == "header":
                exposed[fields[0]] = fields[1]
            elif kind == "core":
                core.append(fields[0])
    return targets, sources, links, public, everything, exposed, core


def closure(start, edges):
    seen = []
    stack = list(start)
    while stack:
        name = stack.pop()
        if name in seen:
            continue
        seen.append(name)
        stack.extend(edges.get(name, []))
    return seen


def inside(path, folder):
    return path == folder or path.startswith(folder + os.sep)


class Tree:
    """Who owns each real file: exposed headers by their exposed name,
    sources by the target that compiles them."""

    def __init__(self, root, targets, sources, exposed):
        self.root = root
        self.exposed_name = {}  # real path -> (exposed name, target)
        self.compiled_by = defaultdict(set)  # real path -> targets
        self.files = defaultdict(set)  # target -> the real files it compiles or exposes
        for name, (kind, folder) in targets.items():
            for source in sources[name]:
                path = source if os.path.isabs(source) else os.path.join(folder, source)
                if os.path.exists(path):
                    real = os.path.realpath(path)
                    self.compiled_by[real].add(name)
                    self.files[name].add(real)
        for header, owner in exposed.items():
            real = os.path.realpath(os.path.join(root, header))
            self.exposed_name[real] = (header, owner)
            self.files[owner].add(real)

    def resolve(self, include, quoted, including, search):
        """The real path of the file of the tree an include names, or None
        for a file outside it (the standard library, Qt, GoogleTest)."""
        candidates = [os.path.join(os.path.dirname(including), include)] if quoted else []
        candidates += [os.path.join(folder, include) for folder in search]
        for candidate in candidates:
            if os.path.isfile(candidate):
                real = os.path.realpath(candidate)
                return real if inside(real, self.root) else None
        return None


def main():
    graph_path, root = sys.argv[1], os.path.realpath(sys.argv[2])
    targets, sources, links, public, everything, exposed, core = read_graph(graph_path)
    tree = Tree(root, targets, sources, exposed)
    problems = []

    for name in core:
        if name not in targets:
            problems.append(f"core target {name} does not exist")
            continue
        linked = closure(everything[name], everything)
        qt = [lib for lib in linked if lib.startswith("Qt")]
        if qt:
            problems.append(f"core target {name} links Qt: {', '.join(sorted(set(qt)))}")
        window = [lib for lib in linked if lib.lower().removesuffix(".lib") in WINDOW_LIBRARIES]
        if window:
            problems.append(f"core target {name} links a window library: {', '.join(sorted(set(window)))}")

    checked = 0
    for name in sorted(tree.files):
        kind, folder = targets[name]
        direct = public[name] if kind == "INTERFACE_LIBRARY" else links[name]
        visible = {name} | set(closure(direct, public))
        is_test = any(inside(os.path.realpath(folder), os.path.join(root, f)) for f in TEST_FOLDERS)
        search = [root] + ([os.path.join(root, "tests")] if is_test else [])
        pending = sorted(tree.files[name])
        done = set()
        while pending:
            path = pending.pop()
            if path in done:
                continue
            done.add(path)
            checked += 1
            with open(path, encoding="utf-8", errors="replace") as source:
                text = source.read()
            shown = os.path.relpath(path, root)
            for bracket, include in INCLUDE.findall(text):
                spelt = f'"{include}"' if bracket == '"' else f"<{include}>"
                where = f"{shown} ({name}) includes {spelt}"
                if name in core and QT_HEADER.match(include):
                    problems.append(f"{where}, a Qt header in the core")
                    continue
                real = tree.resolve(include, bracket == '"', path, search)
                if real is None:
                    continue
                target_file = os.path.relpath(real, root)
                if real in tree.exposed_name:
                    header, owner = tree.exposed_name[real]
                    if owner not in visible:
                        problems.append(f"{where}: {header} of {owner}, which {name} does not link")
                    elif owner != name and include != header:
                        problems.append(f"{where}: {header} of {owner} under another name than {header}")
                    continue
                owners = tree.compiled_by.get(real, set())
                if owners and name not in owners:
                    problems.append(f"{where}: {target_file}, a source of {', '.join(sorted(owners))}, not a header it exposes")
                elif owners or os.path.dirname(real) == os.path.dirname(path):
                    # A file of the target's own: compiled by it, or a private
                    # header next to the file that includes it.
                    pending.append(real)
                elif is_test and inside(real, os.path.join(root, "tests")):
                    # A test helper, checked against the links of the test that uses it.
                    pending.append(real)
                else:
                    problems.append(f"{where}: {target_file}, which no target exposes")

    for problem in problems:
        print(problem)
    print(f"{len(problems)} layering problem(s) in {checked} files of {len(tree.files)} targets")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
