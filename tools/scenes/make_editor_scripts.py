#!/usr/bin/env python3
"""Writes the headless scripts of the level editor under tests/flow/scripts/,
which tests/flow/run_editor_flow.py runs and checks:

  editor.vemo       from the title to the main menu's Create, a press on Save
                    before any test play (refused), a small level painted by
                    pointer (board, presets, two blocks), undo and redo, test
                    play with real drags to the clear, back to the editor and
                    a save, then home
  editor_keys.vemo  the same kind of level made with keys alone (Tab to the
                    grid, arrows, Return, the tool and strength shortcuts),
                    undo and redo by key, a block carried with Move

Coordinates follow tools/scenes/make_editor_scenes.py (the editor) and
make_play_scripts.py (the play screen), canvas pixels with y downward; the
main menu's Create is read from content/scenes/Main.json (run this after
make_scenes.py).

Run from anywhere: python3 tools/scenes/make_editor_scripts.py
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import make_editor_scenes as ed  # noqa: E402
from make_play_scripts import CELL, LEFT, LIFT, TOP  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "tests" / "flow" / "scripts"



def button_centre(scene, name):
    """Where a button of a generated scene is, read from the scene itself, so
    that the script follows the main menu's row wherever it puts Create."""
    import json

    def find(objects):
        for o in objects:
            if o.get("name") == name:
                return o
            found = find(o.get("children", []))
            if found:
                return found
        return None

    o = find(json.loads((ROOT / "content" / "scenes" / scene).read_text())["objects"])
    (x, y), (w, h) = o["position"], o["size"]
    return x + w / 2, -y + h / 2


CREATE = button_centre("Main.json", "CreateButton")
CLEAR_NEXT = (725, 1587)
PLAY_BACK = (76, 70)


def side(top):
    return ed.SIDE_X + ed.SIDE_W / 2, top + 50


TOOLS = {"Board": side(380), "Preset": side(490), "Block": side(600), "Move": side(710)}
STRENGTH = {n: (ed.SIDE_X + (n - 1) * 85 + 40, 880 + 40) for n in (1, 2, 3)}
UNDO, REDO = (40 + 65, 1620 + 65), (190 + 65, 1620 + 65)
TEST_PLAY, SAVE = (350 + 190, 1620 + 65), (750 + 145, 1620 + 65)
BACK = (40 + 70, 40 + 70)


def cell(r, c):
    return ed.GRID_X + c * ed.CELL + ed.CELL / 2, ed.GRID_TOP + r * ed.CELL + ed.CELL / 2


def tap(point):
    return [f"press {point[0]:.0f} {point[1]:.0f}", "release"]


def stroke(cells):
    x, y = cell(*cells[0])
    rows = [f"press {x:.0f} {y:.0f}"]
    for rc in cells[1:]:
        x, y = cell(*rc)
        rows.append(f"drag {x:.0f} {y:.0f}")
    return rows + ["release"]


# The level both scripts make: a 2 x 3 board on rows 2-3, columns 4-6, its
# lower row preset to 1; block 0 (strength 2) fills the lower row, block 1
# (strength 3) the upper. ToLayout starts them on the shelf two rows below
# the board: block 0 at (5, 0), block 1 at (5, 4).
BOARD = [(2, 4), (2, 5), (2, 6), (3, 6), (3, 5), (3, 4)]
PRESETS = [(3, 4), (3, 5), (3, 6)]
BLOCK0, BLOCK1 = [(3, 4), (3, 5), (3, 6)], [(2, 4), (2, 5), (2, 6)]
STARTS = [((5, 0), (3, 4)), ((5, 4), (2, 4))]


def drags_to_clear():
    rows = []
    for (sr, sc), (fr, fc) in STARTS:
        px, py = LEFT + CELL * sc + CELL / 2, TOP + CELL * sr + CELL / 2
        dx, dy = (fc - sc) * CELL, (fr - sr) * CELL + LIFT
        rows += [f"press {px:.1f} {py:.1f}", f"drag {px + 30:.1f} {py - 30:.1f}"]
        rows += [f"drag {px + dx * s / 8:.1f} {py + dy * s / 8:.1f}" for s in range(1, 9)]
        rows.append("release")
    return rows


def pointer_script():
    rows = ["# the level editor by pointer; written by tools/scenes/make_editor_scripts.py",
            "expect-scene Init", "wait 2.5", "expect-scene Main", "wait 0.5"]
    rows += tap(CREATE) + ["wait 0.2", "expect-scene Editor", "screenshot editor_empty.png"]
    rows += tap(SAVE) + ["wait 0.1", "dump editor_refused.json"]
    rows += stroke(BOARD)
    rows += tap(TOOLS["Preset"]) + tap(STRENGTH[1]) + stroke(PRESETS)
    rows += tap(TOOLS["Block"]) + tap(STRENGTH[2]) + stroke(BLOCK0)
    rows += tap(STRENGTH[3]) + stroke(BLOCK1) + ["wait 0.1", "screenshot editor_made.png",
                                                 "dump editor_made.json"]
    rows += tap(UNDO) + ["wait 0.1", "dump editor_undone.json"]
    rows += tap(REDO) + ["wait 0.1", "dump editor_redone.json"]
    rows += tap(TEST_PLAY) + ["wait 0.2", "expect-scene Play", "wait 1.3",
                              "screenshot editor_test_play.png"]
    rows += drags_to_clear() + ["wait 3.5", "screenshot editor_test_clear.png"]
    rows += tap(CLEAR_NEXT) + ["wait 0.2", "expect-scene Editor", "dump editor_back.json",
                               "screenshot editor_back.png"]
    rows += tap(SAVE) + ["wait 0.1", "dump editor_saved.json", "screenshot editor_saved.png"]
    rows += tap(BACK) + ["wait 0.2", "expect-scene Main", "quit"]
    return "\n".join(rows) + "\n"


def keys_to(rows, at, to):
    """Arrow keys from cell `at` to cell `to`."""
    (r, c), (tr, tc) = at, to
    rows += ["key down" if tr > r else "key up"] * abs(tr - r)
    rows += ["key right" if tc > c else "key left"] * abs(tc - c)
    return to


def key_stroke(rows, at, cells):
    at = keys_to(rows, at, cells[0])
    rows.append("key return")
    for rc in cells[1:]:
        at = keys_to(rows, at, rc)
    rows.append("key return")
    return at


def keys_script():
    rows = ["# the level editor by keys alone; written by tools/scenes/make_editor_scripts.py",
            "expect-scene Editor", "wait 0.2", "key tab", "wait 0.1"]
    at = (0, 0)
    at = key_stroke(rows, at, BOARD)
    rows += ["key p", "key 1"]
    at = key_stroke(rows, at, PRESETS)
    rows += ["key k", "key 2"]
    at = key_stroke(rows, at, BLOCK0)
    rows += ["key 3"]
    at = key_stroke(rows, at, BLOCK1)
    rows += ["wait 0.1", "screenshot editor_keys_made.png", "dump editor_keys_made.json"]
    rows += ["key z", "wait 0.1", "dump editor_keys_undone.json", "key shift+z", "wait 0.1"]
    # Move: block 1 picked up, carried a row down and put back with Escape,
    # then carried a column left and put down; undone by Ctrl+Z.
    rows += ["key m"]
    at = keys_to(rows, at, (2, 5))
    rows += ["key return", "key down", "wait 0.1", "screenshot editor_keys_carry.png",
             "key escape", "key return", "key left", "key return", "wait 0.1",
             "dump editor_keys_moved.json", "key ctrl+z", "wait 0.1",
             "dump editor_keys_final.json", "quit"]
    return "\n".join(rows) + "\n"


if __name__ == "__main__":
    OUT.mkdir(parents=True, exist_ok=True)
    (OUT / "editor.vemo").write_text(pointer_script())
    (OUT / "editor_keys.vemo").write_text(keys_script())
    print("wrote tests/flow/scripts/editor.vemo, editor_keys.vemo")
