#!/usr/bin/env python3
"""Regenerates the generated panels and map into a temporary folder and compares them with the
committed files: a script change without its output (or an output edited by hand) fails.

  check_generated.py ROOT   prints every file that differs or is missing and exits 1 on any
"""
import filecmp
import importlib.util
import os
import sys
import tempfile

# The generators and what they write below assets/.
GENERATORS = ["ui/layout/make_panels.py", "map/layout/make_map.py"]
SUFFIXES = (".json", ".svg")


def run_generator(root, script, out):
    path = os.path.join(root, script)
    sys.path.insert(0, os.path.dirname(path))
    found = importlib.util.spec_from_file_location(os.path.basename(script)[:-3], path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    module.main(out)


def generated_files(out):
    for base, _, files in os.walk(out):
        for name in sorted(files):
            if name.endswith(SUFFIXES):
                yield os.path.relpath(os.path.join(base, name), out)


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = os.path.abspath(argv[1])
    faults = []
    with tempfile.TemporaryDirectory() as out:
        for script in GENERATORS:
            run_generator(root, script, out)
        files = list(generated_files(out))
        for rel in files:
            committed = os.path.join(root, rel)
            if not os.path.exists(committed):
                faults.append(f"{rel}: generated but not committed")
            elif not filecmp.cmp(os.path.join(out, rel), committed, shallow=False):
                faults.append(f"{rel}: differs from what its generator writes")
    for fault in faults:
        print(fault)
    if not files:
        print("the generators wrote nothing")
        return 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
