#!/usr/bin/env python3
"""Checks the include graph of the program's folders.

Usage: check_layers.py [SOURCE_DIR]

Every folder of the program belongs to a layer; a file may include files of
its own layer or of a lower one, never of a higher one, and no two folders may
include each other, directly or through others. Prints every offending
include and every circle and exits 1 when there is one, else exits 0.

Layers, lowest first (README, "Architecture"):
  platform, libs/*, app, area, effects, areadata, project, compiler, comm,
  ui/canvas, the other ui/* with config, relay and wifi.
Folders outside this list (tests, bench, fuzz, tools) are not checked; the
program's entry app/main.cpp may include anything.
"""
import os
import re
import sys

LAYERS = [
    ["platform"],
    ["libs"],
    ["app"],
    ["area"],
    ["effects"],
    ["areadata"],
    ["project"],
    ["compiler"],
    ["comm"],
    ["ui/canvas"],
    ["ui", "config", "relay", "wifi"],
]
RANK = {top: i for i, tops in enumerate(LAYERS) for top in tops}
# Folders that are not part of the program's layers.
SKIP_TOPS = {"tests", "bench", "fuzz", "tools", "resources", "build", ".git", ".ci"}
ENTRY = {"app/main.cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_EXT = (".cpp", ".h", ".inc")


def folder_of(path):
    """The folder that owns a repository path: 'ui/main', 'libs/wlan', 'app'."""
    parts = path.split("/")
    if len(parts) < 2:
        return None
    if parts[0] in ("ui", "libs") and len(parts) >= 3:
        return parts[0] + "/" + parts[1]
    return parts[0]


def rank_of(folder):
    """A folder's own layer (ui/canvas), else its top folder's."""
    return RANK.get(folder, RANK.get(folder.split("/")[0]))


def scan(root):
    """(source file, included file) pairs between known folders."""
    edges = []
    for top in sorted(os.listdir(root)):
        if top in SKIP_TOPS or top not in RANK or not os.path.isdir(os.path.join(root, top)):
            continue
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames.sort()
            for name in sorted(filenames):
                if not name.endswith(SOURCE_EXT):
                    continue
                full = os.path.join(dirpath, name)
                rel = os.path.relpath(full, root).replace(os.sep, "/")
                if rel in ENTRY:
                    continue
                with open(full, encoding="utf-8", errors="replace") as f:
                    for lineno, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        inc = m.group(1)
                        here = os.path.dirname(rel)
                        local = os.path.normpath(os.path.join(here, inc)).replace(os.sep, "/")
                        target = local if os.path.exists(os.path.join(root, local)) else inc
                        edges.append((rel, lineno, target))
    return edges


def circles(graph):
    """Strongly connected groups of more than one folder (Tarjan)."""
    index, low, stack, on, out = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                out.append(sorted(group))

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return out


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    problems = []
    graph = {}
    for src, lineno, inc in scan(root):
        a, b = folder_of(src), folder_of(inc)
        if a is None or b is None or a == b:
            continue
        ra, rb = rank_of(a), rank_of(b)
        if rb is None:
            continue
        graph.setdefault(a, set()).add(b)
        if rb > ra:
            problems.append("%s:%d: %s (layer %s) includes %s (higher layer %s)"
                            % (src, lineno, a, LAYERS[ra][0], inc, LAYERS[rb][0]))
    for group in circles(graph):
        problems.append("include circle between folders: " + " -> ".join(group))
    for p in problems:
        print(p)
    if problems:
        print("%d layering problem(s)" % len(problems))
        return 1
    print("layers: %d folders, no upward include, no circle" % len(graph))
    return 0


if __name__ == "__main__":
    sys.exit(main())
