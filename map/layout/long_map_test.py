#!/usr/bin/env python3
"""Makes the map for more levels than ship and runs the shipped map's tests on it, so the map
keeps growing with the level files: a copy of the game data gets more level files (the shipped
ones again under new numbers), make_map.py writes the map for them, and the map tests
(MapTemplateTest in the map test program) run with that copy as their data.

  long_map_test.py ROOT MAP_TEST [COUNT]   the copy has COUNT levels (default 100), and ten
                                           more than ship when that is more; exits 1 when a
                                           check fails

It also checks what only the painting knows: one tile per ten levels, a new theme every twenty
levels, and no tile left over from a longer map.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_map  # noqa: E402
import paint_map  # noqa: E402


def copy_with_levels(root, dest, count):
    """Copies ROOT/assets to DEST/assets with the level files and target lists 1 ... count,
    taken round from the shipped ones."""
    shutil.copytree(os.path.join(root, "assets"), os.path.join(dest, "assets"))
    levels = os.path.join(dest, "assets", "Levels")
    targets = os.path.join(dest, "assets", "Targets")
    shipped = paint_map.shipped_level_count(levels)
    for n in range(shipped + 1, count + 1):
        source = (n - 1) % shipped + 1
        shutil.copy(os.path.join(levels, "%d.txt" % source), os.path.join(levels, "%d.txt" % n))
        target = os.path.join(targets, "Level%d.json" % source)
        if os.path.exists(target):
            shutil.copy(target, os.path.join(targets, "Level%d.json" % n))
    return levels


def tile_count(dest):
    return len([f for f in os.listdir(os.path.join(dest, "assets", "sprites", "map"))
                if re.fullmatch(r"world_\d\d\.svg", f)])


def painting_faults(dest, levels, count):
    faults = []
    if paint_map.shipped_level_count(levels) != count:
        faults.append("the copy has %d level files, not %d" % (
            paint_map.shipped_level_count(levels), count))
    if tile_count(dest) != -(-count // paint_map.LEVELS_PER_TILE):
        faults.append("%d tiles for %d levels" % (tile_count(dest), count))
    names = paint_map.MapPainting(count).theme_names()
    if len(names) != -(-count // paint_map.THEME_LEVELS) or len(set(names[:5])) != min(5, len(names)):
        faults.append("themes %s for %d levels" % (names, count))
    return faults


def main(argv):
    if len(argv) not in (3, 4):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root, map_test = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    shipped = os.path.join(root, "assets", "Levels")
    count = max(int(argv[3]) if len(argv) == 4 else 100,
                paint_map.shipped_level_count(shipped) + paint_map.LEVELS_PER_TILE)
    with tempfile.TemporaryDirectory() as dest:
        levels = copy_with_levels(root, dest, count)
        make_map.main(dest, levels)
        faults = painting_faults(dest, levels, count)
        env = dict(os.environ, PRISMDROP_ASSETS=os.path.join(dest, "assets"))
        tests = subprocess.run([map_test, "--gtest_filter=MapTemplateTest.*"], env=env)
        # The shipped map written over the long one leaves none of its extra tiles behind.
        make_map.main(dest, shipped)
        expected = -(-paint_map.shipped_level_count(shipped) // paint_map.LEVELS_PER_TILE)
        if tile_count(dest) != expected:
            faults.append("%d tiles left after the shipped map, not %d" % (tile_count(dest), expected))
    for fault in faults:
        print(fault)
    return 1 if faults or tests.returncode != 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
