#!/usr/bin/env python3
"""Checks that the game's folders include each other in one direction only.

The folders form a line of layers, lowest first (LAYERS below; docs/architecture.md draws it). A
file may include headers of its own layer and of the layers below it, never of a layer above.
The level file parser (STANDALONE) includes nothing but the standard library and its own files,
so that any program can link it. The game's headers must not include each other in a cycle (the
engine and the server keep their own rules).

  check_layers.py ROOT        checks the tree at ROOT; prints every fault and exits 1 on any
  check_layers.py --self-test checks small trees with known faults
"""
import os
import re
import sys
import tempfile

# Lowest first. Folders in one entry are one layer: the board's cells and pieces and the level
# engine call each other and are one library.
LAYERS = [
    ["engine"],
    ["proto"],
    ["common"],
    ["net"],
    ["session"],
    ["board", "level"],
    ["economy"],
    ["map"],
    ["presentation"],
    ["ui"],
    ["app"],
    ["tools", "tests", "bench"],
]
# The game server shares only the schema, the level file parser and the shop catalogue with the
# client.
SERVER = "server"
# The level file parser and what it includes: the standard library only.
STANDALONE = {
    "level/level_file.h",
    "level/level_file.cpp",
    "level/level_definition.h",
    "level/level_types.h",
    "level/level_types.cpp",
    "board/board_types.h",
    "board/board_types.cpp",
    "engine/core/whole_number.h",
}
# Headers every layer may include: the notice stands on the engine alone, so any layer can tell
# the player that something it asked for failed.
ANY_LAYER = {"ui/notice.h"}
# The shop catalogue parser and what it includes: the standard library, JSON and the boost kinds.
# The server judges purchases with it, so it stays as free of the game as the level file parser.
CATALOGUE = {
    "economy/shop_catalogue.h",
    "economy/shop_catalogue.cpp",
    "common/boost_type.h",
}
NOT_GAME = ("engine", "proto", SERVER)
SOURCE_SUFFIXES = (".h", ".cpp", ".h.in")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(folder):
    for rank, folders in enumerate(LAYERS):
        if folder in folders:
            return rank
    return None


def sources(root):
    folders = [f for layer in LAYERS for f in layer] + [SERVER]
    for folder in folders:
        for base, dirs, files in os.walk(os.path.join(root, folder)):
            dirs[:] = sorted(d for d in dirs if not d.startswith("."))
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    path = os.path.join(base, name)
                    yield os.path.relpath(path, root).replace(os.sep, "/")


def includes(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1)


def edge_fault(path, target):
    """Why `path` may not include `target`, or None when it may."""
    source_folder = path.split("/")[0]
    target_folder = target.split("/")[0]
    if path in STANDALONE:
        return None if target in STANDALONE else "the level file parser includes only its own files"
    if path in CATALOGUE:
        return None if target in CATALOGUE else "the shop catalogue includes only its own files"
    if source_folder == SERVER:
        if target_folder in (SERVER, "proto") or target in STANDALONE or target in CATALOGUE:
            return None
        return ("the server shares only proto/, the level file parser and the shop catalogue "
                "with the client")
    if target in ANY_LAYER:
        return None
    source_rank, target_rank = layer_of(source_folder), layer_of(target_folder)
    if target_rank is None or target_rank <= source_rank:
        return None
    return f"{source_folder}/ is below {target_folder}/"


def find_cycle(graph):
    """A list of headers that include each other in a circle, or None."""
    state, stack = {}, []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for nxt in graph.get(node, ()):
            if state.get(nxt) == "open":
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def check(root):
    faults = []
    header_graph = {}
    known = set(sources(root))
    for path in sorted(known):
        for number, target in includes(root, path):
            fault = edge_fault(path, target)
            if fault:
                faults.append(f"{path}:{number}: includes {target}: {fault}")
            if path.endswith(".h") and target in known and path.split("/")[0] not in NOT_GAME:
                header_graph.setdefault(path, []).append(target)
    cycle = find_cycle(header_graph)
    if cycle:
        faults.append("headers include each other in a cycle: " + " -> ".join(cycle))
    return faults


def self_test():
    # (files of a small tree, expected number of faults)
    cases = [
        ({"board/a.h": '#include "level/b.h"\n', "level/b.h": '#include "common/c.h"\n',
          "common/c.h": "#include <vector>\n"}, 0),
        ({"common/c.h": '#include "economy/wallet.h"\n', "economy/wallet.h": ""}, 1),
        ({"level/level_file.cpp": '#include "engine/core/log.h"\n'}, 1),
        ({"server/s.cpp": '#include "level/level_file.h"\n#include "ui/panel.h"\n'}, 1),
        ({"ui/a.h": '#include "ui/b.h"\n', "ui/b.h": '#include "ui/a.h"\n'}, 1),
    ]
    failed = 0
    for number, (files, expected) in enumerate(cases, 1):
        with tempfile.TemporaryDirectory() as root:
            for path, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
                with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                    f.write(text)
            faults = check(root)
        if len(faults) != expected:
            failed += 1
            print(f"case {number}: expected {expected} faults, found {len(faults)}: {faults}")
    return 1 if failed else 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    faults = check(argv[1])
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
