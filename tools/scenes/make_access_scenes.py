#!/usr/bin/env python3
"""Adds the move history's buttons to the play menu (content/Prefebs/PlayMenu.json):
undo and redo at the left of the tool bar, the four tool buttons narrowed
beside them. Both arrows ask the menu, which asks the board ("BlockBoard"),
to step the level's moves; the board greys them when there is nothing to
step.

Run after make_play_scenes.py and make_settings_scenes.py, from anywhere:
python3 tools/scenes/make_access_scenes.py
"""
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
PLAY_MENU = ROOT / "content" / "Prefebs" / "PlayMenu.json"

INK = [0.22, 0.24, 0.3, 1]
BAR_LEFT, BAR_RIGHT, GAP = 40, 1040, 12
BUTTON_H = 104
ARROW_W = 104
TOOLS = ["ResetButton", "ColorSetButton", "SkinButton", "CaptureButton"]


def arrow_button(name, x, sprite, operation):
    return {
        "name": name,
        "position": [x, -10],
        "size": [ARROW_W, BUTTON_H],
        "image": {"color": "#FFFFFF", "sprite": "Sprites/button", "slice": 28},
        "button": {"onClick": [{"object": "MenuController", "operation": operation}]},
        "children": [{
            "name": name + "Icon", "position": [20, -20], "size": [64, 64],
            "image": {"color": INK, "catchInput": False, "sprite": "Sprites/" + sprite},
        }],
    }


def patch_play_menu():
    menu = json.loads(PLAY_MENU.read_text())
    bar = next(c for c in menu["children"] if c["name"] == "ToolBar")
    tools = {c["name"]: c for c in bar["children"]}
    undo_x = BAR_LEFT
    redo_x = undo_x + ARROW_W + GAP
    x = redo_x + ARROW_W + GAP
    width = (BAR_RIGHT - x - GAP * (len(TOOLS) - 1)) // len(TOOLS)
    children = [arrow_button("UndoButton", undo_x, "icon_undo", "Undo"),
                arrow_button("RedoButton", redo_x, "icon_redo", "Redo")]
    for name in TOOLS:
        tool = tools[name]
        tool["position"] = [x, -10]
        tool["size"] = [width, BUTTON_H]
        for child in tool["children"]:
            if child["name"].endswith("Icon"):
                child["position"] = [8, -29]
                child["size"] = [46, 46]
            elif child["name"].endswith("Label"):
                child["position"] = [54, 0]
                child["size"] = [width - 58, BUTTON_H]
                child["text"]["size"] = 28
        children.append(tool)
        x += width + GAP
    bar["children"] = children
    PLAY_MENU.write_text(json.dumps(menu, indent=1, ensure_ascii=False) + "\n")
    print(f"wrote {PLAY_MENU.relative_to(ROOT)}")


if __name__ == "__main__":
    patch_play_menu()
