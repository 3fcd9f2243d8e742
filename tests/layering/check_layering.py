#!/usr/bin/env python3
"""Checks the layering of the build against its sources.

Reads the target graph that the configure step writes (target_graph.txt) and
the #include lines of every source and exposed header, and fails when
  - a file includes a header of a target that its own target does not link,
    directly or through the public links of what it links, or a header that
    no target exposes;
  - a target of the Qt-free core links a Qt module, directly or not.

Usage: check_layering.py <target_graph.txt> <source root>
"""

import os
import re
import sys
from collections import defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
SOURCE_NAME = re.compile(r'[^\s,:<>$]+\.(?:cpp|cc|h|hpp)')
LINK_ONLY = re.compile(r'^\$<LINK_ONLY:(.*)>$')


def read_graph(path):
    targets = {}  # name -> (type, folder)
    sources = defaultdict(list)
    links = defaultdict(list)  # what the target itself compiles and links with
    public = defaultdict(list)  # what it passes on to targets that link it
    everything = defaultdict(list)  # every library it links, private ones too
    owners = {}  # "folder/name.h" -> target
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
                owners[fields[0]] = fields[1]
            elif kind == "core":
                core.append(fields[0])
    return targets, sources, links, public, everything, owners, core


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


def main():
    graph_path, root = sys.argv[1], os.path.realpath(sys.argv[2])
    targets, sources, links, public, everything, owners, core = read_graph(graph_path)
    problems = []

    for name in core:
        if name not in targets:
            problems.append(f"core target {name} does not exist")
            continue
        qt = [lib for lib in closure(everything[name], everything) if lib.startswith("Qt")]
        if qt:
            problems.append(f"core target {name} links Qt: {', '.join(sorted(set(qt)))}")

    files = defaultdict(set)  # target -> files it compiles or exposes
    for name, (kind, folder) in targets.items():
        for source in sources[name]:
            path = source if os.path.isabs(source) else os.path.join(folder, source)
            if os.path.exists(path):
                files[name].add(os.path.realpath(path))
    for header, owner in owners.items():
        files[owner].add(os.path.join(root, header))

    checked = 0
    for name in sorted(files):
        kind, folder = targets[name]
        direct = public[name] if kind == "INTERFACE_LIBRARY" else links[name]
        visible = {name} | set(closure(direct, public))
        pending = sorted(files[name])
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
            for include in INCLUDE.findall(text):
                owner = owners.get(include)
                if owner is not None:
                    if owner not in visible:
                        problems.append(f"{shown} ({name}) includes {include} of {owner}, which {name} does not link")
                    continue
                # A file of the target's own: next to it, or a test helper.
                local = [os.path.join(os.path.dirname(path), include), os.path.join(root, "tests", include)]
                found = next((p for p in local if os.path.exists(p)), None)
                if found is not None:
                    pending.append(os.path.realpath(found))
                elif os.path.exists(os.path.join(root, include)):
                    problems.append(f"{shown} ({name}) includes {include}, which no target exposes")

    for problem in problems:
        print(problem)
    print(f"{len(problems)} layering problem(s) in {checked} files of {len(files)} targets")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
