#!/usr/bin/env python3
"""Writes content/scenes/Editor.json (the level editor: the level grid the
player paints on, the tools, the strength pick, the verdict, test play and
save) and adds its "Create" entry to the main menu (content/scenes/Main.json),
in the row of the Daily and Statistics entries.

Runs after make_daily_scenes.py (it reads the Main that wrote) and before the
night pass; run everything with python3 tools/scenes/make_scenes.py.
"""
import json
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import make_menu_scenes as menu  # noqa: E402

SCENES = menu.SCENES
INK, BODY, WHITE, TEAL, GOLD = menu.DARK, menu.GREY_TEXT, menu.WHITE, menu.TEAL, menu.GOLD

ROWS, COLUMNS, CELL = 20, 12, 60
GRID_X, GRID_TOP = 40, 380
SIDE_X, SIDE_W = 790, 250
EDITOR = "EditorGrid"


def op(name, argument=None):
    binding = {"object": EDITOR, "operation": name}
    if argument is not None:
        binding["argument"] = argument
    return binding


def cell(r, c):
    """The cell's mark (a rim round it: the chosen block, the rule broken),
    then the cell with its preset badge and the strength it holds."""
    s = f"{r}_{c}"
    inner = CELL - 8
    return [
        {"name": f"EditorMark_{s}", "position": [c * CELL, -(r * CELL)], "size": [CELL, CELL],
         "image": {"color": [1, 1, 1, 0], "catchInput": False}},
        {"name": f"EditorCell_{s}", "position": [c * CELL + 4, -(r * CELL + 4)],
         "size": [inner, inner],
         "image": {"color": [0.9, 0.89, 0.87, 1], "sprite": "Sprites/board_cell",
                   "catchInput": False},
         "children": [
             # The preset's strength in a small badge at the lower left.
             {"name": f"EditorPreset_{s}", "position": [0, -(inner - 26)], "size": [26, 26],
              "image": {"color": [1, 1, 1, 0], "sprite": "Sprites/button_round",
                        "catchInput": False},
              "children": [{"name": f"EditorPresetNumber_{s}", "position": [0, 0],
                            "size": [26, 26],
                            "text": {"text": "", "color": WHITE, "size": 18,
                                     "bold": True}}]},
             {"name": f"EditorSum_{s}", "position": [14, 0], "size": [inner - 16, inner - 12],
              "text": {"text": "", "color": WHITE, "size": 26, "bold": True}},
         ]},
    ]


def grid():
    children = [part for r in range(ROWS) for c in range(COLUMNS) for part in cell(r, c)]
    children.append({"name": "EditorCursor", "active": False, "position": [-4, 4],
                     "size": [CELL + 8, CELL + 8],
                     "image": {"color": INK, "sprite": "Sprites/board_outline",
                               "catchInput": False}})
    return {"name": EDITOR, "position": [GRID_X, -GRID_TOP],
            "size": [COLUMNS * CELL, ROWS * CELL],
            # Catches every press on the grid, between the cells too.
            "image": {"color": [1, 1, 1, 0], "catchInput": True},
            "children": children,
            "behaviours": [{"type": "LevelEditor", "fields": {
                "verdictText": "VerdictText", "verdictDot": "VerdictDot",
                "saveStatus": "SaveStatus", "message": "EditorMessage",
                "cursor": "EditorCursor", "undoButton": "EditorUndo",
                "redoButton": "EditorRedo", "saveButton": "SaveButton",
                "deleteButton": "DeleteButton"}}]}


def side_button(name, top, term, english, binding, font=38):
    return menu.text_button(name, [SIDE_X, -top], [SIDE_W, 100], term, english, binding,
                            colour="#FFFFFF", label=INK, font=font)


def strength_button(n):
    x = SIDE_X + (n - 1) * 85
    return {"name": f"Strength{n}", "position": [x, -880], "size": [80, 80],
            "image": {"color": "#FFFFFF", "sprite": "Sprites/button_round"},
            "button": {"onClick": [op("Strength", str(n))]},
            "children": [{"name": f"Strength{n}Label", "position": [0, 0], "size": [80, 80],
                          "text": {"text": str(n), "color": INK, "size": 40, "bold": True}}]}


def verdict_panel():
    return {"name": "VerdictPanel", "position": [40, -200], "size": [1000, 160],
            "image": {"color": "#FFFFFF", "sprite": "Sprites/button", "slice": 28,
                      "catchInput": False},
            "children": [
                {"name": "VerdictDot", "position": [28, -34], "size": [44, 44],
                 "image": {"color": [0.6, 0.62, 0.68, 1], "sprite": "Sprites/button_round",
                           "catchInput": False}},
                menu.localized("VerdictText", "Verdict Checking", "Checking…", [96, -8],
                               [880, 84], 32, INK, bold=True, wrap=True, align="MiddleLeft"),
                menu.localized("SaveStatus", "Editor Needs Test Play",
                               "Clear it in test play, then save it.", [96, -98], [880, 50], 28,
                               BODY, align="MiddleLeft"),
            ]}


def editor_scene():
    objects = [menu.camera(menu.BACKDROP), menu.audio_manager()]
    settings_button, panel = menu.gear([900, -40])
    objects.append({"name": "Header", "position": [0, 0], "size": [1080, 190], "children": [
        menu.icon_button("BackButton", [40, -40], "icon_back", op("Back")),
        menu.localized("EditorTitle", "Editor Title", "Create a level", [200, -40],
                       [680, 140], 54, INK, bold=True),
        settings_button,
    ]})
    objects.append(verdict_panel())
    objects.append(grid())
    side = [
        side_button("ToolBoard", 380, "Editor Tool Board", "Board", op("Tool", "Board")),
        side_button("ToolPreset", 490, "Editor Tool Preset", "Preset", op("Tool", "Preset")),
        side_button("ToolBlock", 600, "Editor Tool Block", "Block", op("Tool", "Block")),
        side_button("ToolMove", 710, "Editor Tool Move", "Move", op("Tool", "Move")),
        menu.localized("StrengthCaption", "Editor Strength", "Strength", [SIDE_X, -820],
                       [SIDE_W, 54], 32, BODY, bold=True),
    ] + [strength_button(n) for n in (1, 2, 3)] + [
        side_button("DeleteButton", 1000, "Editor Delete", "Delete", op("DeleteBlock"), font=34),
        side_button("NewButton", 1110, "Editor New", "New", op("NewLevel"), font=34),
        # What the last action did (saved, or why not), under the tools.
        menu.localized("EditorMessage", "Editor Saved", "Saved in My levels.",
                       [SIDE_X, -1230], [SIDE_W, 340], 30, INK, bold=True, wrap=True,
                       align="UpperCenter"),
    ]
    objects.append({"name": "SideBar", "position": [0, 0], "size": [0, 0], "children": side})
    bar = [
        menu.icon_button("EditorUndo", [40, -1620], "icon_undo", op("Undo"), size=130),
        menu.icon_button("EditorRedo", [190, -1620], "icon_redo", op("Redo"), size=130),
        menu.text_button("TestPlayButton", [350, -1620], [380, 130], "Editor Test Play",
                         "Test play", op("TestPlay"), font=40),
        menu.text_button("SaveButton", [750, -1620], [290, 130], "Editor Save", "Save",
                         op("Save"), colour=GOLD, font=36),
    ]
    objects.append({"name": "BottomBar", "position": [0, 0], "size": [0, 0], "children": bar})
    if panel:
        objects.append(panel)
    objects += menu.back_key("Main")
    return {"objects": objects}


def main_entry(main):
    """The three entries above the packs: Daily, Statistics, Create."""
    objects = main["objects"]
    objects[:] = [o for o in objects if o.get("name") != "CreateButton"]
    at = next(i for i, o in enumerate(objects) if o.get("name") == "StatsButton")
    width, gap, left = 286, 21, 90
    row = [("DailyButton", "Daily Entry", "Daily", "Daily"),
           ("StatsButton", "Stats Entry", "Statistics", "Statistics"),
           ("CreateButton", "Create Entry", "Create", "Create")]
    buttons = [menu.text_button(name, [left + i * (width + gap), -502], [width, 76], term, english,
                                {"object": "MainController", "operation": operation}, font=34)
               for i, (name, term, english, operation) in enumerate(row)]
    objects[at - 1:at + 1] = buttons


if __name__ == "__main__":
    menu.write(SCENES / "Editor.json", editor_scene())
    main_path = SCENES / "Main.json"
    main = json.loads(main_path.read_text())
    main_entry(main)
    menu.write(main_path, main)
