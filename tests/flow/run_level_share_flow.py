#!/usr/bin/env python3
"""A level made from nothing and passed to a friend, end to end, by two
headless players with real presses and drags:

1. On a fresh data folder the maker opens My levels from the main menu,
   starts a new level, paints a board of three cells and a block of strength
   3 over them in the editor, test-plays it and clears it, saves it, goes back
   to My levels and shares it; the share panel shows the level's code.
2. On another fresh data folder the friend opens My levels, types that code
   and clears the level on the play screen.

The saved file, its code (`vemoctl level encode`), and both save stores must
show what the players expect: the level kept by the maker only, no pack's
progress moved for either.

    run_level_share_flow.py VEMO VEMOCTL SOURCE_DIR WORK_DIR
"""
import json
import pathlib
import subprocess
import sys
import tempfile

vemo, vemoctl, source, work = sys.argv[1:5]
sys.path.insert(0, str(pathlib.Path(source) / "tools" / "scenes"))
import make_editor_scenes as editor  # noqa: E402
import make_mylevels_scenes as mine  # noqa: E402
from make_play_scripts import CELL, LEFT, LIFT, TOP  # noqa: E402

pathlib.Path(work).mkdir(parents=True, exist_ok=True)
work = pathlib.Path(tempfile.mkdtemp(prefix="run-", dir=work))
failures = []

# Canvas pixels, y downward.
MY_LEVELS = mine.main_row_centre("MyLevelsButton")
NEW_LEVEL = (90 + 380 / 2, 262 + 110 / 2)
ENTER_CODE = (490 + 500 / 2, 262 + 110 / 2)
SHARE_FIRST = (mine.CARD_X + 20 + mine.THUMB + 30 + mine.BUTTON_W / 2,
               mine.CARD_TOP + 104 + mine.BUTTON_H + 14 + mine.BUTTON_H / 2)
TOOL_BLOCK = (editor.SIDE_X + editor.SIDE_W / 2, 600 + 50)
TEST_PLAY = (350 + 380 / 2, 1620 + 130 / 2)
SAVE = (750 + 290 / 2, 1620 + 130 / 2)
EDITOR_BACK = (40 + 70, 40 + 70)
CLEAR_NEXT = (725, 1587)

# The level: board cells at row 2, columns 4-6; one block of strength 3 on
# them. Test play starts the block on the first shelf below the board.
BOARD = [(2, 4), (2, 5), (2, 6)]
START, FIT = (4, 0), (2, 4)


def editor_cell(r, c):
    return (editor.GRID_X + c * editor.CELL + editor.CELL / 2,
            editor.GRID_TOP + r * editor.CELL + editor.CELL / 2)


def press(point):
    return [f"press {point[0]:.0f} {point[1]:.0f}", "release"]


def stroke(cells):
    points = [editor_cell(r, c) for r, c in cells]
    return ([f"press {points[0][0]:.0f} {points[0][1]:.0f}"] +
            [f"drag {x:.0f} {y:.0f}" for x, y in points[1:]] + ["release"])


def clear_drag():
    """Carries the block from its start to its place, as the play scripts do."""
    (sr, sc), (fr, fc) = START, FIT
    px, py = LEFT + CELL * sc + CELL / 2, TOP + CELL * sr + CELL / 2
    dx, dy = (fc - sc) * CELL, (fr - sr) * CELL + LIFT
    rows = [f"press {px:.1f} {py:.1f}", f"drag {px + 30:.1f} {py - 30:.1f}"]
    rows += [f"drag {px + dx * s / 8:.1f} {py + dy * s / 8:.1f}" for s in range(1, 9)]
    return rows + ["release"]


# Each player starts at the main menu (the title screen's two seconds cost
# much under the sanitizers and show nothing here).
TO_MY_LEVELS = ["expect-scene Main", "wait 0.3", *press(MY_LEVELS), "wait 0.4",
                "expect-scene MyLevels"]

MAKER = TO_MY_LEVELS + [
    *press(NEW_LEVEL), "wait 0.4", "expect-scene Editor",
    *stroke(BOARD),  # the Board tool is the editor's first
    *press(TOOL_BLOCK), *stroke(BOARD),  # strength 3 is its first
    "wait 1.0", "dump editor.json",
    *press(TEST_PLAY), "wait 0.3", "expect-scene Play", "wait 1.3",
    *clear_drag(), "wait 2.6", "dump test_play.json",
    *press(CLEAR_NEXT), "wait 0.4", "expect-scene Editor", "wait 0.5",
    *press(SAVE), "wait 0.3", "dump saved.json",
    *press(EDITOR_BACK), "wait 0.4", "expect-scene MyLevels",
    *press(SHARE_FIRST), "wait 0.3", "dump share.json", "quit"]


def friend(code):
    return TO_MY_LEVELS + [
        *press(ENTER_CODE), "wait 0.3", f"type {code}", "key return", "wait 0.3",
        "expect-scene Play", "wait 1.3", *clear_drag(), "wait 2.6", "dump cleared.json",
        *press(CLEAR_NEXT), "wait 0.4", "expect-scene MyLevels", "quit"]


def run(name, rows):
    data = work / name
    data.mkdir()
    script = work / f"{name}.vemo"
    script.write_text("\n".join(rows) + "\n")
    done = subprocess.run([vemo, "--headless", "--seed", "5", "--scene", "Main",
                           "--data-dir", str(data),
                           "--screenshot-dir", str(data), "--script", str(script)],
                          capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        failures.append(f"{name}: vemo exited {done.returncode}\n{done.stdout}{done.stderr}")
    return data


def texts(dump):
    """Every text in a scene dump, by object name."""
    found = {}

    def walk(node):
        if isinstance(node, dict):
            if "name" in node and isinstance(node.get("text"), dict):
                found[node["name"]] = node["text"].get("text", "")
            for value in node.values():
                walk(value)
        elif isinstance(node, list):
            for value in node:
                walk(value)
    walk(json.loads(dump.read_text()))
    return found


def shown(dump, name):
    """Whether the group `name` is open in a scene dump."""
    def walk(node):
        if isinstance(node, dict):
            if node.get("name") == name:
                return node.get("group", {}).get("alpha") == 1
            return any(walk(v) for v in node.values())
        if isinstance(node, list):
            return any(walk(v) for v in node)
        return False
    return walk(json.loads(dump.read_text()))


def pref(data, key):
    return subprocess.run([vemoctl, "prefs", "get", key, "--data-dir", str(data)],
                          capture_output=True, text=True).stdout.strip()


def check(what, got, want):
    if got != want:
        failures.append(f"{what}: {got!r}, want {want!r}")


maker = run("maker", MAKER)
if not failures:
    check("the verdict in the editor", texts(maker / "editor.json").get("VerdictText"),
          "Clearable, in exactly one way.")
    check("the test play's clear", shown(maker / "test_play.json", "ClearMenu"), True)
    check("after saving", texts(maker / "saved.json").get("EditorMessage"),
          "Saved in My levels.")
    saved = maker / "levels" / "level-1.txt"
    check("the saved level", saved.exists(), True)
    code = texts(maker / "share.json").get("ShareCode", "")
    if saved.exists():
        encoded = subprocess.run([vemoctl, "level", "encode", str(saved)], capture_output=True,
                                 text=True).stdout.strip().splitlines()[-1]
        check("the code shared", code, encoded)
    check("the share panel", shown(maker / "share.json", "ShareDialog"), True)
    check("the share note", texts(maker / "share.json").get("ShareNote"),
          "The code is on the clipboard: send it to a friend.")
    for key in ["ClearedJoyLevel", "CurrentJoyLevel"]:
        check(f"the maker's {key}", pref(maker, key), {"ClearedJoyLevel": "0"}.get(key, "1"))

    pal = run("friend", friend(code))
    if not failures:
        check("the friend's clear", shown(pal / "cleared.json", "ClearMenu"), True)
        check("the friend's caption", texts(pal / "cleared.json").get("CurrentLevel"),
              "A friend's level")
        check("the clear menu's way on", texts(pal / "cleared.json").get("ClearNextButtonLabel"),
              "My levels")
        check("the friend's levels folder", (pal / "levels").exists(), False)
        check("the friend's ClearedJoyLevel", pref(pal, "ClearedJoyLevel"), "0")

for f in failures:
    print("FAIL:", f)
if not failures:
    print("a level made, test-played, saved, shared and played from its code")
sys.exit(1 if failures else 0)
