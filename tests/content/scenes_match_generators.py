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
import tempfile

source = pathlib.Path(sys.argv[1]).resolve()
# A folder of this run's own: two runs sharing one build tree never touch
# each other's.
pathlib.Path(sys.argv[2]).mkdir(parents=True, exist_ok=True)
scratch = pathlib.Path(tempfile.mkdtemp(prefix="run-", dir=pathlib.Path(sys.argv[2]).resolve()))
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
shutil.rmtree(scratch, ignore_errors=True)
print("every scene and template is what its generator writes")
