#!/usr/bin/env python3
"""Runs the scene generators on a copy of what they read and fails when a
committed scene or template differs from what they write: a hand edit, or a
generator run alone that dropped what a later one adds.

    scenes_match_generators.py SOURCE_DIR SCRATCH_DIR
"""
import filecmp
import pathlib
import shutil
import subprocess
import sys

source = pathlib.Path(sys.argv[1]).resolve()
scratch = pathlib.Path(sys.argv[2]).resolve()
shutil.rmtree(scratch, ignore_errors=True)
for part in ["tools/scenes", "content/scenes", "content/Prefebs", "screens"]:
    shutil.copytree(source / part, scratch / part)
subprocess.run([sys.executable, str(scratch / "tools/scenes/make_scenes.py")], check=True,
               stdout=subprocess.DEVNULL)

differ = []
for folder in ["content/scenes", "content/Prefebs"]:
    made = {p.name for p in (scratch / folder).glob("*.json")}
    kept = {p.name for p in (source / folder).glob("*.json")}
    for name in sorted(made | kept):
        a, b = source / folder / name, scratch / folder / name
        if not (a.exists() and b.exists() and filecmp.cmp(a, b, shallow=False)):
            differ.append(f"{folder}/{name}")
if differ:
    print("not what tools/scenes/make_scenes.py writes (run it and commit the result):")
    for name in differ:
        print("  " + name)
    sys.exit(1)
print("every scene and template is what its generator writes")
