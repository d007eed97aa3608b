#!/usr/bin/env python3
"""Writes the play screen's scenes: content/scenes/Play.json (the game) and
content/scenes/AutoPlay.json (the level playing itself, for demos).

The board is the 20 x 12 grid of 84-unit cells, drawn at BOARD_SCALE (80
canvas units a cell, 960 x 1600), centred across the 1080-unit canvas,
between the menu bar with the level caption at the top and the tool bar at
the bottom, which stands above the banner's strip (the bottom 120 units of
every screen once the title has shown it). "BlockBoard" hangs at the
top centre of the grid, so its world position is (0, y) and the board slides
straight up into place when a level opens.

Run from anywhere: python3 tools/scenes/make_play_scenes.py
"""
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
SCENES = ROOT / "content" / "scenes"
PREFEBS = ROOT / "content" / "Prefebs"

ROWS, COLUMNS, CELL = 20, 12, 84
CANVAS_W = 1080
# The board's cells keep their 84 units; the board is drawn a little smaller
# so that rows 1 to 19 (those levels use), the menu bar, the tool bar and the
# banner's strip share the screen.
BOARD_SCALE = 80 / 84
DRAWN_CELL = CELL * BOARD_SCALE
# Canvas units from the top. The menu bar above may overlap row 0, which no
# level uses; row 19 ends (66 + 20 x 80 = 1666) where the tool bar begins (1670).
GRID_TOP = 66
BOARD_X = CANVAS_W // 2
GRID_LEFT = -(COLUMNS * CELL) // 2  # from BlockBoard's pivot

CLEAR_TEXT = [1, 1, 1, 1]


def cell_position(row, column):
    return [GRID_LEFT + column * CELL, -row * CELL]


# The board's 960 cells (background, outline and two diagnostic number
# layers) are instances of one small template each, which the loader reads
# once: an instance is its name and place, so Play.json stays a third of the
# size it would be with every cell spelled out, and the play screen opens
# that much sooner.
CELL_TEMPLATES = {
    "MapCell": {
        "name": "MapCell",
        "size": [CELL, CELL],
        "image": {"color": [1, 1, 1, 0], "sprite": "Sprites/board_cell", "catchInput": False},
        "collider": {"layer": "Map"},
    },
    "MapOutlineCell": {
        "name": "Outline",
        "size": [CELL, CELL],
        "image": {"color": [1, 1, 1, 0], "sprite": "Sprites/board_outline",
                  "catchInput": False},
    },
    "MapNumberCell": {
        "name": "MapNumberCell",
        "size": [CELL, CELL],
        "text": {"text": "0", "color": [0, 0, 0, 0.8], "size": 28},
    },
}


def cell(template, row, column, name=None):
    o = {"template": f"Prefebs/{template}"}
    if name is not None:
        o["name"] = name
    o["position"] = cell_position(row, column)
    return o


def map_cells():
    return [cell("MapCell", r, c, f"MapBG_{r}_{c}") for r in range(ROWS) for c in range(COLUMNS)]


def outline_cells():
    # Named "MapOutline_<row>_<column>" by setName when the scene is built.
    return [cell("MapOutlineCell", r, c) for r in range(ROWS) for c in range(COLUMNS)]


def overlay(name, behaviour):
    # Diagnostic: 240 small numbers over the grid; switched on by hand.
    return {
        "name": name, "active": False,
        "position": [0, 0], "size": [0, 0],
        "behaviours": [behaviour],
        "children": [cell("MapNumberCell", r, c, f"{name}_{r}_{c}")
                     for r in range(ROWS) for c in range(COLUMNS)],
    }


def board(behaviours):
    return {
        "name": "BlockBoard",
        "position": [BOARD_X, -GRID_TOP],
        "size": [0, 0],
        "scale": [BOARD_SCALE, BOARD_SCALE, 1],
        "behaviours": behaviours,
        "children": [
            {"name": "Map", "position": [0, 0], "size": [0, 0], "children": map_cells()},
            {"name": "MapOutline", "position": [0, 0], "size": [0, 0],
             "behaviours": ["setName"], "children": outline_cells()},
        ],
    }


def palettes():
    return [
        {"name": "BlockColor", "behaviours": ["BlockColor"]},
        {"name": "MapColor", "behaviours": ["MapColor"]},
        # Shares the ninth colour of set 0 with every set at each board scene.
        {"name": "BlockColorCopy", "behaviours": ["BlockColorCopy"]},
        {"name": "BlockList", "behaviours": ["BlockList"]},
        {"name": "Loader", "behaviours": [{"type": "Loader", "fields": {"cam": "Main Camera"}}]},
    ]


def load_error():
    # Shown instead of a board when the level file cannot be read.
    return {
        "name": "LoadError", "order": 50,
        "position": [0, 0], "size": [1080, 1920],
        "group": {"alpha": 0, "input": False},
        "image": {"color": [0, 0, 0, 0.55]},
        "children": [{
            "name": "LoadErrorPanel", "position": [90, -600], "size": [900, 640],
            "image": {"color": [1, 1, 1, 1], "sprite": "Sprites/panel", "slice": 72},
            "children": [
                {"name": "LoadErrorText", "position": [60, -50], "size": [780, 380],
                 "text": {"text": "", "color": [0.2, 0.22, 0.3, 1], "size": 40,
                          "wrap": True, "align": "MiddleCenter"}},
                {"name": "LoadErrorBack", "position": [250, -460], "size": [400, 130],
                 "image": {"color": [0.36, 0.55, 0.95, 1], "sprite": "Sprites/button",
                           "slice": 48},
                 "button": {"onClick": [{"object": "Loader", "operation": "BackToLevels"}]},
                 "children": [{"name": "LoadErrorBackLabel", "size": [400, 130],
                               "text": {"text": "Levels", "color": CLEAR_TEXT, "size": 52,
                                        "bold": True}}]},
            ],
        }],
    }


def play_scene():
    objects = [{"name": "Main Camera", "camera": {"background": [0.95, 0.94, 0.92, 1]}}]
    objects += palettes()
    objects.append(board(["BlockController"]))
    objects.append({"template": "Prefebs/PlayMenu", "name": "PlayMenu", "order": 10})
    objects.append(load_error())
    # The back key leads to the level grid.
    objects.append({"name": "AndroidBackButtonCtrl", "behaviours": [
        {"type": "AndroidBackButtonCtrl", "fields": {"sceneToGo": "Select"}}]})
    objects.append(overlay("MapDataView", "MapData"))
    objects.append(overlay("MapShapeView", "MapShape"))
    return {"objects": objects}


def audio_manager():
    # The play menu template brings the game's sound player; the demo, which
    # has no menu, brings its own so the blocks are heard going up and down.
    return {
        "name": "AudioManager",
        "audio": {"clip": "audio/music", "volume": 0.55, "loop": True, "playOnAwake": False},
        "behaviours": [{"type": "AudioManager", "fields": {
            "blockUpEffect": "audio/block_up", "blockDownEffect": "audio/block_down",
            "btnEffect": "audio/button", "resetEffect": "audio/reset",
            "clearEffect": "audio/clear"}}],
    }


def autoplay_scene():
    objects = [{"name": "Main Camera", "camera": {"background": [0.95, 0.94, 0.92, 1]}}]
    objects += palettes()
    objects.append(audio_manager())
    objects.append(board([{"type": "AutoPlay", "fields": {
        "Clear": "Clear", "ClearMenu": "ClearMenu", "finger": "Finger"}}]))
    objects.append({
        "name": "Clear", "order": 10, "position": [540, -960], "size": [0, 0],
        "group": {"alpha": 0, "input": False},
        # Laid out at full size, centred on the screen, and hidden by its
        # colour: the burst grows from the rectangle's centre.
        "children": [{"name": "ClearImage", "position": [-64, 64], "size": [128, 128],
                      "image": {"color": [1, 1, 1, 0],
                                                 "sprite": "Sprites/clear_burst",
                                                 "catchInput": False}}],
    })
    objects.append({"name": "ClearMenu", "order": 10, "size": [0, 0],
                    "group": {"alpha": 0, "input": False}})
    objects.append({"name": "Finger", "order": 20, "size": [150, 150],
                    "image": {"color": [1, 206 / 255, 180 / 255, 0], "sprite": "Sprites/finger",
                              "catchInput": False}})
    # The demo's back key leads to the main menu.
    objects.append({"name": "AndroidBackButtonCtrl", "behaviours": [
        {"type": "AndroidBackButtonCtrl", "fields": {"sceneToGo": "Main"}}]})
    objects.append({"name": "TouchLayer", "order": 30, "size": [1080, 1920],
                    "image": {"color": [1, 1, 1, 0]},
                    "behaviours": [{"type": "FingerController",
                                    "fields": {"finger": "Finger"}}]})
    return {"objects": objects}


def write(name, scene):
    path = SCENES / f"{name}.json"
    path.write_text(json.dumps(scene, indent=1) + "\n")
    print(f"wrote {path.relative_to(ROOT)}")


def write_template(name, template):
    path = PREFEBS / f"{name}.json"
    path.write_text(json.dumps(template, indent=1) + "\n")
    print(f"wrote {path.relative_to(ROOT)}")


if __name__ == "__main__":
    for name, template in CELL_TEMPLATES.items():
        write_template(name, template)
    write("Play", play_scene())
    write("AutoPlay", autoplay_scene())
