#!/usr/bin/env python3
"""Writes headless end-to-end scripts that solve levels with keys alone
under tests/play/keyscripts/: Tab walks to each block in block order (the
focus stays on a block after its put-down, so one Tab reaches the next),
Return picks it up on its own place, the arrows carry it one cell at a time
(rows first, then columns) to its place in the solution, and Return puts it
down. Placing the blocks in solution order keeps every place legal.

Run from anywhere: python3 tools/scenes/make_key_scripts.py
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from make_play_scripts import blocks  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "tests" / "play" / "keyscripts"
SAMPLE = [("joy", 4), ("relax", 37), ("happy", 21), ("delight", 58), ("journey", 150)]


def script(pack, level, name):
    rows = [f"# {pack} {level}: solved with keys alone; written by",
            "# tools/scenes/make_key_scripts.py", "expect-scene Play", "wait 1.3"]
    for i, b in enumerate(blocks(pack, level)):
        (sr, sc), (fr, fc) = b["start"], b["fit"]
        rows.append(f"# block {i}: ({sr}, {sc}) -> ({fr}, {fc})")
        rows += ["key tab", "key return"]
        rows += ["key down" if fr > sr else "key up"] * abs(fr - sr)
        rows += ["key right" if fc > sc else "key left"] * abs(fc - sc)
        rows.append("key return")
    rows += ["wait 3.5", f"screenshot {name}_keys.png", "expect-scene Play"]
    return "\n".join(rows) + "\n"


if __name__ == "__main__":
    OUT.mkdir(parents=True, exist_ok=True)
    for pack, level in SAMPLE:
        name = f"{pack}{level}"
        (OUT / f"{name}.vemo").write_text(script(pack, level, name))
        print(f"wrote tests/play/keyscripts/{name}.vemo")
