#!/usr/bin/env python3
"""Writes the headless end-to-end script of the settings and the way out,
tests/exit/scripts/settings_flow.vemo: from the title to the main menu, night
mode on in the settings panel, JOY level 1 on a night board, the skin screen
from the play screen's panel and back with the panel open, then the back key
from the play screen to the level grid, to the main menu and into the exit
dialog, whose confirmation ends the game.

Coordinates follow the layouts of make_settings_scenes.py (the panel, the
skin screen, the exit dialog), make_menu_scenes.py (menus) and
make_play_scenes.py (the play screen), canvas pixels with y downward.

Run from anywhere: python3 tools/scenes/make_settings_scripts.py
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import make_flow_scripts as flow  # noqa: E402
import make_settings_scenes as settings  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "tests" / "exit" / "scripts"

PLAY_GEAR = (146 + 48, 22 + 48)
NIGHT_SWITCH = (650 + 140, settings.ROW_TOP + 3 * settings.ROW_STEP + 15 + 50)
PANEL_CLOSE = (860 + 48, settings.PANEL_TOP + 20 + 48)
SKINS = (settings.SKINS_X + settings.SKINS_W / 2,
         settings.ROW_TOP + len(settings.SWITCHES) * settings.ROW_STEP + 10 + 60)
SKIN_1 = (80 + settings.CELL / 2, 260 + settings.CELL / 2)
EXIT_OK = (550 + 180, 420 + 740 + 60)


def script():
    rows = ["# Settings, skins, the back key and the exit; written by",
            "# tools/scenes/make_settings_scripts.py",
            "expect-scene Init", "wait 2.5", "expect-scene Main", "wait 1.2"]
    click = flow.click
    click(rows, flow.MAIN_SETTINGS, "the main menu's gear")
    click(rows, NIGHT_SWITCH, "night mode on")
    rows += ["wait 0.3", "screenshot sflow_main_settings.png"]
    click(rows, PANEL_CLOSE, "close the panel")
    click(rows, flow.pack_button(0), "JOY")
    rows += ["wait 0.3", "expect-scene Select"]
    click(rows, flow.level_button(1), "level 1")
    rows += ["wait 0.3", "expect-scene Play", "wait 1.5", "dump sflow_play_night.json",
             "screenshot sflow_play_night.png"]
    click(rows, PLAY_GEAR, "the play screen's gear")
    click(rows, SKINS, "skins")
    rows += ["wait 0.3", "expect-scene Skin", "screenshot sflow_skin.png"]
    click(rows, SKIN_1, "skin 1")
    rows += ["wait 0.3", "expect-scene Play", "wait 0.3", "dump sflow_play_back.json",
             "screenshot sflow_play_back.png",
             "key back", "wait 0.3", "expect-scene Select",
             "key back", "wait 0.3", "expect-scene Main", "wait 1.2",
             "key back", "wait 0.3", "dump sflow_exit.json", "screenshot sflow_exit.png"]
    click(rows, EXIT_OK, "leave the game")
    rows += ["# never reached: the confirmation ended the game", "wait 1",
             "expect-scene NoSuchScene"]
    return "\n".join(rows) + "\n"


if __name__ == "__main__":
    OUT.mkdir(parents=True, exist_ok=True)
    (OUT / "settings_flow.vemo").write_text(script())
    print("wrote tests/exit/scripts/settings_flow.vemo")
