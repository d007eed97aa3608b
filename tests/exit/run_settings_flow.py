#!/usr/bin/env python3
"""Runs tests/exit/scripts/settings_flow.vemo on a fresh data folder: the game
must end by the exit dialog's confirmation with exit code 0, the dumps must
show the night board, the panel open again after the skin screen and the
exit dialog open, and the save store must hold the settings chosen.

    run_settings_flow.py VEMO VEMOCTL SOURCE_DIR WORK_DIR
"""
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

vemo, vemoctl, source, work = sys.argv[1:5]
source = pathlib.Path(source)
# A folder of this run's own inside WORK_DIR: two runs sharing one build tree
# never touch each other's. A passing run removes it.
pathlib.Path(work).mkdir(parents=True, exist_ok=True)
work = pathlib.Path(tempfile.mkdtemp(prefix="run-", dir=work))
data = work / "data"
data.mkdir(parents=True)
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


run = subprocess.run([vemo, "--headless", "--data-dir", str(data), "--script",
                      str(source / "tests/exit/scripts/settings_flow.vemo")],
                     capture_output=True, text=True, timeout=240,
                     env={**os.environ, "LANG": "C", "LC_ALL": "C"})
if run.returncode != 0:
    sys.exit(f"vemo exited {run.returncode}\n{run.stdout}\n{run.stderr}")
check("the game quit at line" in run.stderr, "the exit dialog's confirmation ended the game")


def objects(dump):
    """Every object of a scene dump by name (the first of each name)."""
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


def palette(set_name, role):
    """A role's colour of the map palette, as 0..1 floats."""
    current = None
    for line in (source / "content/palettes/MapColor.txt").read_text().splitlines():
        words = line.split()
        if len(words) == 2 and words[0] == "set":
            current = words[1]
        elif current == set_name and len(words) == 2 and words[0] == role:
            return [int(words[1][i:i + 2], 16) / 255 for i in (0, 2, 4)]
    raise SystemExit(f"no {role} in the {set_name} set")


def near(a, b):
    return all(abs(x - y) < 0.01 for x, y in zip(a, b))


def shown(node):
    return node.get("group", {}).get("alpha") == 1 and node.get("group", {}).get("input") is True


# Level 1 opened on the night board: its empty cells wear the night colour.
play = objects("sflow_play_night.json")
cells = [o["image"]["color"] for name, o in play.items()
         if name.startswith("MapBG_") and o["image"]["color"][3] > 0]
check(cells, "the board has cells")
check(all(near(c, palette("Night", "STEP0")) for c in cells), "every board cell is night's")
check(not any(near(c, palette("Day", "STEP0")) for c in cells), "no board cell is day's")
# Back from the skin screen, the play screen's settings panel is open.
check(shown(objects("sflow_play_back.json")["SettingsPanel"]), "the panel open after skins")
# The main menu's back key opened the exit dialog.
check(shown(objects("sflow_exit.json")["ExitDialog"]), "the exit dialog open")

expected = {"NightMode": 1, "Skin": 1, "Sound": 0, "Effect": 1, "Noti": 1,
            "CurrentJoyLevel": 1, "ClearedJoyLevel": 0, "FirstLaunch": 1, "LanguageSelect": 1}
for key, value in expected.items():
    got = subprocess.run([vemoctl, "prefs", "get", key, "--int", "--data-dir", str(data)],
                         capture_output=True, text=True)
    check(got.returncode == 0 and got.stdout.strip() == str(value),
          f"{key} is {got.stdout.strip() or '(absent)'}, wanted {value}")
for shot in ["sflow_main_settings.png", "sflow_play_night.png", "sflow_skin.png",
             "sflow_play_back.png", "sflow_exit.png"]:
    check((data / shot).is_file(), f"{shot} written")

if failures:
    sys.exit("settings flow: " + "; ".join(failures) + "\n" + run.stderr)
print("settings flow: night mode -> night board -> skins -> panel open -> back keys -> exit: "
      "as expected")
if "KEEP" not in os.environ:
    shutil.rmtree(work, ignore_errors=True)
