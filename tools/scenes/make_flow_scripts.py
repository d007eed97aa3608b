#!/usr/bin/env python3
"""Writes the headless end-to-end script of the game's flow,
tests/flow/scripts/flow.vemo: a new player starts at the title, reaches the
main menu, opens JOY and its level grid, clears level 1 with real drags,
goes on to level 2, comes back to the grid and to the main menu, turns night
mode on in the settings, opens level 2 by night, picks skin 1 from the play
screen's settings and comes back with the panel open, then goes home with
the back key and leaves through the exit dialog.

Coordinates follow the layouts of tools/scenes/make_menu_scenes.py (menus)
and make_play_scenes.py (the play screen), canvas pixels with y downward.

Run from anywhere: python3 tools/scenes/make_flow_scripts.py
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import make_menu_scenes as menu  # noqa: E402
from make_play_scripts import CELL, LEFT, LIFT, TOP, blocks  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "tests" / "flow" / "scripts"


def pack_button(index):
    top = menu.CARD_TOP + index * (menu.CARD_H + menu.CARD_GAP)
    return menu.CARD_X + menu.CARD_W / 2, top + menu.CARD_H / 2


def level_button(level, scroll=0):
    i = level - 1
    x = 80 + (i % menu.COLUMNS) * (menu.CELL + menu.SPACING) + menu.CELL / 2
    y = menu.LIST_TOP + 24 + (i // menu.COLUMNS) * (menu.CELL + menu.SPACING) + menu.CELL / 2
    return x, y - scroll


# The play screen's buttons (Prefebs/PlayMenu.json).
PLAY_BACK = (76, 70)
CLEAR_NEXT = (725, 1587)
# The level grid's back button and the main menu's bottom bar.
GRID_BACK = (110, 120)
MAIN_SETTINGS = (900, 1730)
# The settings panel (Prefebs/SettingsPanel.json, the same place on every
# screen), the play screen's gear, the skin screen's first entry and the
# exit dialog's confirm button.
PANEL_NIGHT = (790, 1055)
PANEL_CLOSE = (908, 398)
PANEL_SKINS = (770, 1200)  # the right half of the row under the switches
PLAY_SETTINGS = (194, 70)
SKIN_1 = (300, 480)
EXIT_OK = (728, 1220)


def click(rows, point, comment):
    rows.append(f"# {comment}")
    rows.append(f"press {point[0]:.0f} {point[1]:.0f}")
    rows.append("release")


def solve(rows, pack, level):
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
        rows.append("release")


def flow():
    rows = ["# A new player's first minutes, through the game itself; written by",
            "# tools/scenes/make_flow_scripts.py",
            "expect-scene Init", "wait 0.5", "screenshot flow_title.png", "wait 2",
            "expect-scene Main", "wait 1.2", "screenshot flow_main_first.png"]
    click(rows, pack_button(0), "JOY")
    rows += ["wait 0.3", "expect-scene Select", "screenshot flow_grid_first.png"]
    click(rows, level_button(1), "level 1")
    rows += ["wait 0.3", "expect-scene Play", "wait 1.3"]
    solve(rows, "joy", 1)
    rows += ["wait 3.5", "screenshot flow_clear.png"]
    click(rows, CLEAR_NEXT, "Next: level 2")
    rows += ["wait 0.3", "expect-scene Play", "wait 1.3", "dump flow_play2.json"]
    click(rows, PLAY_BACK, "back to the level grid")
    rows += ["wait 0.3", "expect-scene Select", "dump flow_grid.json",
             "screenshot flow_grid.png"]
    click(rows, GRID_BACK, "back to the main menu")
    rows += ["wait 0.3", "expect-scene Main", "wait 1.2", "dump flow_main.json",
             "screenshot flow_main.png"]
    # Night mode from the main menu's settings, then the board by night.
    click(rows, MAIN_SETTINGS, "settings")
    rows += ["wait 0.5"]
    click(rows, PANEL_NIGHT, "night mode")
    rows += ["wait 0.2", "screenshot flow_settings.png"]
    click(rows, PANEL_CLOSE, "close the settings")
    rows += ["wait 0.3"]
    click(rows, pack_button(0), "JOY")
    rows += ["wait 0.3", "expect-scene Select"]
    click(rows, level_button(2), "level 2")
    rows += ["wait 0.3", "expect-scene Play", "wait 1.3", "dump flow_play_night.json",
             "screenshot flow_play_night.png"]
    # Skins from the play screen's settings; the panel is open again on the way back.
    click(rows, PLAY_SETTINGS, "the play screen's settings")
    rows += ["wait 0.5"]
    click(rows, PANEL_SKINS, "skins")
    rows += ["wait 0.3", "expect-scene Skin", "screenshot flow_skins.png"]
    click(rows, SKIN_1, "skin 1")
    rows += ["wait 0.3", "expect-scene Play", "wait 0.5", "dump flow_play_back.json",
             "screenshot flow_play_back.png"]
    # The back key leads home, then asks whether to leave; the player leaves.
    rows += ["key back", "wait 0.3", "expect-scene Select", "key back", "wait 0.3",
             "expect-scene Main", "wait 1.2", "key back", "wait 0.5", "dump flow_exit.json",
             "screenshot flow_exit.png"]
    click(rows, EXIT_OK, "leave the game")
    rows += ["wait 0.5"]
    return "\n".join(rows) + "\n"


if __name__ == "__main__":
    OUT.mkdir(parents=True, exist_ok=True)
    (OUT / "flow.vemo").write_text(flow())
    print("wrote tests/flow/scripts/flow.vemo")
