#!/usr/bin/env python3
"""Checks that every read of game data goes through the engine's data seam (engine::Resources over
engine/core/data_source.*), so the game runs the same from a folder and from one archive.

It looks through the client's C++ sources (test code and benchmarks aside) for the ways a file can
be opened directly: streams, C stdio, SDL's file readers, the image, font and sound loaders that
take a file name, directory walks and PhysicsFS itself. Each file allowed to use one is listed
below with the reason; an entry whose file no longer uses any of them fails too, so the list
stays true.

Usage: game_data_reads_check.py SOURCE_DIR
"""

import os
import re
import sys

# Direct file access: opening a file by name or listing a folder.
DIRECT_READ = re.compile(
    r"\bstd::(?:i|)fstream\b|\bifstream\b|\bfopen\s*\(|\bSDL_RWFromFile\b|\bIMG_Load\s*\("
    r"|\bTTF_OpenFont(?:Index)?\s*\(|\bMix_Load(?:WAV|MUS)\s*\(|\bdirectory_iterator\b"
    r"|\bPHYSFS_\w+")

# Files that read what is not game data, or are the seam itself.
ALLOWED = {
    "engine/core/data_source.cpp": "the seam: the folder and archive backends",
    "engine/core/settings.cpp": "the settings store in the data folder (the device's, not the game's)",
    "engine/graphics/text_rasterizer.cpp": "the platform's font, used when the data carries none",
    "session/player_id_store.cpp": "the device id in the data folder",
    "net/server_settings.cpp": "the certificate file the server settings name",
    "tools/prismdrop-levelgen/main.cpp": "generation requests a developer names on the command line",
    "tools/prismdrop-level/main.cpp": "level files a developer names on the command line",
    "tools/prismdrop-sim/sim_session.cpp": "a level file a developer names on the command line",
    "tools/prismdrop-sim/scenario.cpp": "scenario scripts named on the command line",
    "app/script/script_client.cpp": "player scripts named on the command line",
}

# Not the client: the game server has its own files, tests and benchmarks read their fixtures.
SKIPPED_FOLDERS = {"server", "tests", "bench", "assets", "docs", "proto", "scripts", "cmake"}


def is_test_code(relative):
    name = os.path.basename(relative)
    return name.endswith("_test.cpp") or "/testing/" in "/" + relative


def source_files(root):
    for top in sorted(os.listdir(root)):
        folder = os.path.join(root, top)
        if top.startswith(".") or top.startswith("build") or top in SKIPPED_FOLDERS:
            continue
        if not os.path.isdir(folder) or os.path.exists(os.path.join(folder, "CMakeCache.txt")):
            continue
        for here, dirs, files in os.walk(folder):
            dirs[:] = sorted(d for d in dirs if not d.startswith("."))
            for name in sorted(files):
                if name.endswith((".cpp", ".h", ".cc", ".hpp")):
                    relative = os.path.relpath(os.path.join(here, name), root)
                    if not is_test_code(relative):
                        yield relative


def direct_reads(path):
    found = []
    with open(path, encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            code = line.split("//", 1)[0]
            if DIRECT_READ.search(code):
                found.append((number, line.strip()))
    return found


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    root = sys.argv[1]
    problems = []
    using = set()
    for relative in source_files(root):
        reads = direct_reads(os.path.join(root, relative))
        if not reads:
            continue
        using.add(relative)
        if relative in ALLOWED:
            continue
        for number, line in reads:
            problems.append(f"{relative}:{number}: reads a file past engine::Resources: {line}")
    for relative in sorted(set(ALLOWED) - using):
        problems.append(f"{relative}: allowed to read files directly but no longer does; "
                        "remove it from ALLOWED in tests/game_data_reads_check.py")
    for problem in problems:
        print(problem)
    if problems:
        print(f"{len(problems)} problem(s): read game data through engine::Resources "
              "(LoadText, LoadJson, LoadFile, List)")
        return 1
    print(f"game data reads: all through engine::Resources ({len(using)} allowed file(s))")
    return 0


if __name__ == "__main__":
    sys.exit(main())
