#!/usr/bin/env python3
"""Writes the headless end-to-end scripts of the play screen under
tests/play/scripts/: each opens a level (vemo --pack P --level N), waits for
the board to slide in, drags every block from its starting place to its place
in the solution with pointer events, and photographs the cleared board.

The coordinates follow the play screen's layout (tools/scenes/make_play_scenes.py):
cell (row, column) has its top-left corner at canvas (60 + 80 column,
66 + 80 row) (the board's 84-unit cells drawn at 80); a carried block rides
0.44 world units (84.48 canvas units) above the finger.

Run from anywhere: python3 tools/scenes/make_play_scripts.py
"""
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "tests" / "play" / "scripts"
LEVELS = ROOT / "content" / "Levels"
FOLDERS = {"joy": "1Joy", "relax": "2Relax", "happy": "3Happy", "delight": "4Delight",
           "journey": "5Journey"}
CELL, LEFT, TOP, LIFT = 80, 60, 66, 0.44 * 192


def blocks(pack, level):
    lines = (LEVELS / FOLDERS[pack] / f"{level}.txt").read_text().splitlines()
    count = int(lines[3].strip())
    out = []
    for k in range(count):
        f = lines[4 + 2 * k].split(" ")
        cells = [int(v) for v in lines[5 + 2 * k].split(" ") if v != ""]
        out.append({"fit": (int(f[4]), int(f[5])), "start": (int(f[6]), int(f[7])),
                    "cell": (cells[0], cells[1])})
    return out


def script(pack, level, name):
    rows = [f"# {pack} {level}: every block dragged to its place; written by",
            "# tools/scenes/make_play_scripts.py", "expect-scene Play", "wait 1.3"]
    for i, b in enumerate(blocks(pack, level)):
        (sr, sc), (fr, fc), (cr, cc) = b["start"], b["fit"], b["cell"]
        px = LEFT + CELL * (sc + cc) + CELL / 2
        py = TOP + CELL * (sr + cr) + CELL / 2
        dx = (fc - sc) * CELL
        dy = (fr - sr) * CELL + LIFT
        rows.append(f"# block {i}: ({sr}, {sc}) -> ({fr}, {fc})")
        rows.append(f"press {px:.1f} {py:.1f}")
        rows.append(f"drag {px + 30:.1f} {py - 30:.1f}")
        for s in range(1, 9):
            t = s / 8
            rows.append(f"drag {px + dx * t:.1f} {py + dy * t:.1f}")
        if i == len(blocks(pack, level)) - 1:
            rows.append(f"screenshot {name}_drag.png")
        rows.append("release")
    rows += ["wait 3.5", f"screenshot {name}_clear.png", f"dump {name}_clear.json",
             "expect-scene Play"]
    return "\n".join(rows) + "\n"


if __name__ == "__main__":
    OUT.mkdir(parents=True, exist_ok=True)
    for pack, level in [("joy", 1), ("joy", 2), ("joy", 3), ("journey", 196)]:
        name = f"{pack}{level}"
        (OUT / f"{name}.vemo").write_text(script(pack, level, name))
        print(f"wrote tests/play/scripts/{name}.vemo")
