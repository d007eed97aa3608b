#!/usr/bin/env python3
"""Runs the level editor's headless scripts (tools/scenes/make_editor_scripts.py)
on fresh data folders and checks what their scene dumps and the data folder
show: the verdict on screen is the one for the level as drawn, after undo and
redo too; Save before a test play is refused and writes nothing; a test play
cleared on the play screen leads back to the editor, whose save then writes
the level into My levels and moves no pack; the keys alone make the same
level and carry a block.

    run_editor_flow.py VEMO VEMOCTL SOURCE_DIR WORK_DIR
"""
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

vemo, vemoctl, source, work = sys.argv[1:5]
sys.path.insert(0, str(pathlib.Path(source) / "tools" / "scenes"))
import make_editor_scripts  # noqa: E402

committed = pathlib.Path(source) / "tests" / "flow" / "scripts"
pathlib.Path(work).mkdir(parents=True, exist_ok=True)
work = pathlib.Path(tempfile.mkdtemp(prefix="run-", dir=work))
failures = []
# The scripts as the generator writes them for the scenes as they stand; the
# committed copies must be the same.
scripts = work / "scripts"
scripts.mkdir()
for name, text in [("editor.vemo", make_editor_scripts.pointer_script()),
                   ("editor_keys.vemo", make_editor_scripts.keys_script())]:
    (scripts / name).write_text(text)
    if (committed / name).read_text() != text:
        failures.append(f"tests/flow/scripts/{name} is not what "
                        "tools/scenes/make_editor_scripts.py writes: run it again")


def check(ok, what):
    if not ok:
        failures.append(what)


def run(script, data, *options):
    data.mkdir(parents=True)
    done = subprocess.run([vemo, "--headless", "--data-dir", str(data), *options, "--script",
                           str(scripts / script)], capture_output=True, text=True, timeout=240,
                          env={**os.environ, "LANG": "C", "LC_ALL": "C"})
    if done.returncode != 0:
        sys.exit(f"vemo exited {done.returncode} on {script}\n{done.stdout}\n{done.stderr}")


def objects(data, dump):
    found = {}

    def walk(node):
        if isinstance(node, dict):
            if "name" in node:
                found.setdefault(node["name"], node)
            for value in node.values():
                walk(value)
        elif isinstance(node, list):
            for value in node:
                walk(value)

    walk(json.loads((data / dump).read_text()))
    return found


def text(found, name):
    node = found[name]
    return node["text"]["text"] if node["activeInHierarchy"] else None


def sums(found):
    """The cells that show a strength: {(row, column): text}."""
    return {(r, c): found[f"EditorSum_{r}_{c}"]["text"]["text"] for r in range(20)
            for c in range(12) if found[f"EditorSum_{r}_{c}"]["text"]["text"]}


UNIQUE = "Clearable, in exactly one way."
TOO_LITTLE = "The blocks hold less strength than the board needs."
MADE = {(r, c): "3" for r in (2, 3) for c in (4, 5, 6)}

# ---- by pointer, from the title ------------------------------------------------------
data = work / "pointer"
run("editor.vemo", data)
refused = objects(data, "editor_refused.json")
check(text(refused, "EditorMessage") ==
      "Only a level cleared in test play can be saved: press Test play first.",
      "Save before a test play says why not")
made = objects(data, "editor_made.json")
check(text(made, "VerdictText") == UNIQUE, "the verdict on the level made")
check(sums(made) == MADE, f"the level as painted: {sums(made)}")
check(text(made, "SaveStatus") == "Clear it in test play, then save it.", "not yet saveable")
undone = objects(data, "editor_undone.json")
check(text(undone, "VerdictText") == TOO_LITTLE, "the verdict after undo")
check(sums(undone) == {(3, c): "3" for c in (4, 5, 6)}, "undo took the last block")
redone = objects(data, "editor_redone.json")
check(text(redone, "VerdictText") == UNIQUE and sums(redone) == MADE, "redo put it back")
back = objects(data, "editor_back.json")
check(text(back, "SaveStatus") == "Cleared in test play: ready to save.",
      "back from a cleared test play")
check(sums(back) == MADE, "the draft survives the test play")
saved = objects(data, "editor_saved.json")
check(text(saved, "EditorMessage") == "Saved in My levels.", "the save says so")
levels = sorted(p.name for p in (data / "levels").iterdir()) if (data / "levels").is_dir() else []
check(levels == ["level-1.txt"], f"one level saved: {levels}")
if levels:
    lines = (data / "levels" / "level-1.txt").read_text().splitlines()
    # Its box, shape and presets row by row, and its two blocks.
    check(lines[:4] == ["2 4 3 6", "1 1 1 1 1 1", "0 0 0 1 1 1", "2"],
          f"the saved level: {lines[:4]}")
    checked = subprocess.run([vemoctl, "level", "check", str(data / "levels" / "level-1.txt")],
                             capture_output=True, text=True)
    check(checked.returncode == 0, f"vemoctl level check: {checked.stdout}{checked.stderr}")
cleared = subprocess.run([vemoctl, "prefs", "get", "ClearedJoyLevel", "--data-dir", str(data)],
                         capture_output=True, text=True)
check(cleared.returncode != 0 or cleared.stdout.strip() == "0",
      "a test play's clear moves no pack")

# ---- by keys alone ---------------------------------------------------------------------
data = work / "keys"
run("editor_keys.vemo", data, "--scene", "Editor")
made = objects(data, "editor_keys_made.json")
check(text(made, "VerdictText") == UNIQUE and sums(made) == MADE,
      f"the keys make the same level: {sums(made)}")
undone = objects(data, "editor_keys_undone.json")
check(sums(undone) == {(3, c): "3" for c in (4, 5, 6)}, "Z undoes the last block")
moved = objects(data, "editor_keys_moved.json")
check(sums(moved) == {(2, 3): "3", (2, 4): "3", (2, 5): "3", (3, 4): "3", (3, 5): "3",
                      (3, 6): "3"}, f"Move carried block 1 a column left: {sums(moved)}")
# The blocks are the same wherever they are painted: so is the verdict.
check(text(moved, "VerdictText") == UNIQUE, "the verdict after the move")
final = objects(data, "editor_keys_final.json")
check(sums(final) == MADE and text(final, "VerdictText") == UNIQUE, "Ctrl+Z undid the move")
check(not (data / "levels").exists(), "nothing saved without a save")

if failures:
    sys.exit("\n".join(failures))
shutil.rmtree(work)
print("the level editor made, test-played and saved a level, by pointer and by keys")
