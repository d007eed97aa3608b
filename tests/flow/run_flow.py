#!/usr/bin/env python3
"""Runs tests/flow/scripts/flow.vemo on a fresh data folder and checks the
scenes it dumped, that the game left through its exit dialog with status 0,
and every key the save store then holds.

    run_flow.py VEMO VEMOCTL SOURCE_DIR WORK_DIR
"""
import datetime
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

vemo, vemoctl, source, work = sys.argv[1:5]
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
                      str(pathlib.Path(source) / "tests/flow/scripts/flow.vemo")],
                     capture_output=True, text=True, timeout=240, env={**os.environ, "LANG": "C", "LC_ALL": "C"})
if run.returncode != 0:
    sys.exit(f"vemo exited {run.returncode}\n{run.stdout}\n{run.stderr}")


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


def overlay(level_button):
    return next(c for c in level_button["children"] if c["name"] == "Overlay")["image"]


# Back on the grid: level 1 cleared (plain overlay), level 2 outlined and
# open, level 3 locked.
grid = objects("flow_grid.json")
check(overlay(grid["1"])["color"][3] == 0 and grid["1"]["button"]["enabled"], "level 1 cleared")
check(overlay(grid["2"])["sprite"] == "Sprites/btn_outline" and grid["2"]["button"]["enabled"],
      "level 2 outlined")
check(not grid["3"]["button"]["enabled"], "level 3 locked")
play2 = objects("flow_play2.json")
check(play2["CurrentLevel"]["text"]["text"] == "Level 2", "Next opened level 2")
main = objects("flow_main.json")
check(main["JoyLevel"]["text"]["text"] == "1  /  200", "the main menu shows 1  /  200")
check(main["RelaxLevel"]["text"]["text"] == "0  /  200", "RELAX untouched")
# By night: the play screen's caption is white and its clear panel dark.
night = objects("flow_play_night.json")
check(night["CurrentLevel"]["text"]["color"][:3] == [1, 1, 1], "the caption by night")
check(all(abs(c - 0.1) < 1e-4 for c in night["ClearBG"]["image"]["color"][:3]),
      "the clear panel by night")
back = objects("flow_play_back.json")
check(back["SettingsPanel"]["group"] == {"alpha": 1.0, "input": True},
      "back from the skins with the settings open")
exit_dialog = objects("flow_exit.json")
check(exit_dialog["ExitDialog"]["group"] == {"alpha": 1.0, "input": True},
      "the back key on the main menu opens the exit dialog")
check("the game quit" in run.stderr, "the exit dialog's confirm quits the game")
for shot in ["flow_title.png", "flow_main_first.png", "flow_grid_first.png", "flow_clear.png",
             "flow_grid.png", "flow_main.png", "orvane_vemo.png", "flow_settings.png",
             "flow_play_night.png", "flow_skins.png", "flow_play_back.png", "flow_exit.png"]:
    check((data / shot).is_file(), f"{shot} written")

today = datetime.date.today().timetuple().tm_yday
expected = {
    "FirstLaunch": 1, "LanguageSelect": 1,
    "NumJoyLevel": 200, "CurrentJoyLevel": 2, "ClearedJoyLevel": 1,
    "NumRelaxLevel": 200, "CurrentRelaxLevel": 1, "ClearedRelaxLevel": 0,
    "NumHappyLevel": 100, "CurrentHappyLevel": 1, "ClearedHappyLevel": 0,
    "NumDelightLevel": 100, "CurrentDelightLevel": 1, "ClearedDelightLevel": 0,
    "NumJourneyLevel": 200, "CurrentLevel": 1, "ClearedLevel": 0,
    "NumHint": 5, "HintGetCount": 1, "Sound": 0, "Effect": 1, "Skin": 1, "Noti": 1,
    "NightMode": 1, "GPGDenied": 0, "ReviewReq": 0, "FacebookReq": 0, "ShareReq": 0,
    "AttendDays": 0,
}
for key, value in expected.items():
    got = subprocess.run([vemoctl, "prefs", "get", key, "--int", "--data-dir", str(data)],
                         capture_output=True, text=True)
    check(got.returncode == 0 and got.stdout.strip() == str(value),
          f"{key} is {got.stdout.strip() or '(absent)'}, wanted {value}")
day = subprocess.run([vemoctl, "prefs", "get", "LaunchDay", "--int", "--data-dir", str(data)],
                     capture_output=True, text=True).stdout.strip()
# The run may straddle midnight.
check(day in {str(today), str(today - 1)}, f"LaunchDay is {day}, wanted {today}")
absent = subprocess.run([vemoctl, "prefs", "get", "AttendDay", "--data-dir", str(data)],
                        capture_output=True, text=True)
check(absent.returncode == 1, "AttendDay absent")

if failures:
    sys.exit("flow: " + "; ".join(failures) + "\n" + run.stderr)
print("flow: title, main, JOY, level 1 cleared, level 2, grid, main, night mode, level 2 by night,"
      " skin 1, back with the panel open, home by the back key, exit: as expected")
if "KEEP" not in os.environ:
    shutil.rmtree(work, ignore_errors=True)
