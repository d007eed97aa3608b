#!/usr/bin/env python3
"""Writes content/scenes/MyLevels.json (the player's own levels: a page of
cards, each with the level's picture and its play, edit, share and delete
buttons; a level code typed or pasted to play a friend's level; the delete
confirmation and the share panel) and adds its entry to the main menu
(content/scenes/Main.json), in the row of the Daily and Statistics entries.

The cards' pictures are drawn by the screen (screens/MyLevelsController.cpp)
into the empty "Thumb_N" objects; a card without a level on the page is
switched off.

Runs after make_daily_scenes.py (it reads the row that wrote) and before the
night pass; run everything with python3 tools/scenes/make_scenes.py.
"""
import json
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import make_menu_scenes as menu  # noqa: E402
import make_settings_scenes as settings  # noqa: E402

SCENES = menu.SCENES
INK, BODY, WHITE, TEAL = menu.DARK, menu.GREY_TEXT, menu.WHITE, menu.TEAL
LIGHT = "#E9EDF5"
ERROR = settings.ERROR
CONTROLLER = "MyLevelsController"

# The cards of one page: a picture at the left, the caption and two rows of
# two buttons at the right.
PAGE_SIZE = 4
CARD_X, CARD_W, CARD_H, CARD_TOP, CARD_GAP = 60, 960, 300, 410, 20
THUMB = 260
BUTTON_W, BUTTON_H = 300, 86
PAGER_TOP = CARD_TOP + PAGE_SIZE * (CARD_H + CARD_GAP) + 10


def on(operation, argument=None):
    binding = {"object": CONTROLLER, "operation": operation}
    if argument is not None:
        binding["argument"] = str(argument)
    return binding


def card_button(name, position, term, english, binding, colour=LIGHT, label=INK):
    return menu.text_button(name, position, [BUTTON_W, BUTTON_H], term, english, binding,
                            colour=colour, label=label, font=36)


def editor_there():
    """The level editor's scene (make_editor_scenes.py) is written before this."""
    return (SCENES / "Editor.json").exists()


def card(slot):
    top = CARD_TOP + slot * (CARD_H + CARD_GAP)
    x = 20 + THUMB + 30
    return {"name": f"LevelCard_{slot}", "position": [CARD_X, -top], "size": [CARD_W, CARD_H],
            "image": {"color": WHITE, "sprite": "Sprites/button", "slice": 28,
                      "catchInput": False},
            "children": [
                {"name": f"ThumbFrame_{slot}", "position": [20, -20], "size": [THUMB, THUMB],
                 "image": {"color": "#E6E8EE", "sprite": "Sprites/button", "slice": 28,
                           "catchInput": False},
                 "children": [{"name": f"Thumb_{slot}", "position": [10, -10],
                               "size": [THUMB - 20, THUMB - 20]}]},
                menu.localized(f"LevelName_{slot}", "My Level Caption", "My level {0}",
                               [x, -18], [620, 80], 44, INK, bold=True, align="MiddleLeft"),
                card_button(f"PlayButton_{slot}", [x, -104], "My Level Play", "Play",
                            on("Play", slot), colour=TEAL, label=WHITE),
                *([card_button(f"EditButton_{slot}", [x + BUTTON_W + 20, -104], "My Level Edit",
                               "Edit", on("Edit", slot))] if editor_there() else []),
                card_button(f"ShareButton_{slot}", [x, -(104 + BUTTON_H + 14)], "Share", "Share",
                            on("Share", slot)),
                card_button(f"DeleteButton_{slot}", [x + BUTTON_W + 20, -(104 + BUTTON_H + 14)],
                            "Delete", "Delete", on("AskDelete", slot), label=ERROR),
            ]}


def dialog(name, top, height, icon, children):
    frame = settings.dialog_frame(name, top, height, icon, TEAL)
    return {"name": name + "Dialog", "position": [0, 0], "size": [1080, 1920],
            "group": {"alpha": 0, "input": False}, "children": frame + children}


def two_buttons(prefix, y, cancel, ok_term, ok_english, ok, ok_label=WHITE, ok_colour=TEAL):
    return [
        settings.button(prefix + "CancelButton", [170, -y], [360, 120], LIGHT, [on(cancel)], [
            settings.localized(prefix + "CancelLabel", "Cancel", "Cancel", [0, 0], [360, 120],
                               40)]),
        settings.button(prefix + "OkButton", [550, -y], [360, 120], ok_colour, [on(ok)], [
            settings.localized(prefix + "OkLabel", ok_term, ok_english, [0, 0], [360, 120], 40,
                               color=ok_label)]),
    ]


def code_dialog():
    top, height = 520, 820
    return dialog("Code", top, height, "icon_play", [
        settings.localized("CodeTitle", "Level Code Title", "A friend's level code",
                           [150, -(top + 80)], [780, 90], 50),
        settings.localized("CodeHint", "Level Code Hint",
                           "Type the code or paste it (Ctrl+V), then Play.",
                           [150, -(top + 175)], [780, 100], 32, color=BODY, bold=False,
                           wrap=True),
        settings.image("CodeFieldBox", [150, -(top + 290)], [780, 150], "Sprites/button_flat",
                       [0.93, 0.94, 0.96, 1], slice_=28, children=[
            {"name": "CodeField", "position": [24, 0], "size": [732, 150],
             "text": settings.text("|", 34, bold=False, align="MiddleLeft", wrap=True)}]),
        {"name": "CodeProblem", "position": [150, -(top + 460)], "size": [780, 130],
         "text": settings.text("", 32, ERROR, bold=False, wrap=True)},
        *two_buttons("Code", top + 630, "CodeCancel", "My Level Play", "Play", "CodeOk"),
    ])


def delete_dialog():
    top, height = 640, 600
    return dialog("Delete", top, height, "icon_close", [
        settings.localized("DeleteTitle", "My Level Delete Title", "Delete this level?",
                           [150, -(top + 90)], [780, 90], 52),
        settings.localized("DeleteBody", "My Level Delete Body",
                           "{0} will be gone for good.", [150, -(top + 190)], [780, 150], 36,
                           color=BODY, bold=False, wrap=True),
        *two_buttons("Delete", top + 410, "DeleteCancel", "Delete", "Delete", "DeleteOk",
                     ok_label=ERROR, ok_colour=LIGHT),
    ])


def share_panel():
    # Clear of the notice at the foot of the screen, which tells the sharer's answer.
    top, height = 240, 1300
    big = 520
    return dialog("Share", top, height, "icon_share", [
        settings.localized("ShareTitle", "My Level Share Title", "Share your level",
                           [150, -(top + 80)], [780, 90], 52),
        {"name": "ShareCaption", "position": [150, -(top + 170)], "size": [780, 70],
         "text": settings.text("", 40, BODY)},
        settings.image("ShareThumbFrame", [(1080 - big) // 2, -(top + 250)], [big, big],
                       "Sprites/button", "#E6E8EE", slice_=28, children=[
            {"name": "ShareThumb", "position": [20, -20], "size": [big - 40, big - 40]}]),
        settings.image("ShareCodeBox", [150, -(top + 800)], [780, 170], "Sprites/button_flat",
                       [0.93, 0.94, 0.96, 1], slice_=28, children=[
            {"name": "ShareCode", "position": [20, 0], "size": [740, 170],
             "text": settings.text("", 36, INK, wrap=True)}]),
        {"name": "ShareNote", "position": [150, -(top + 990)], "size": [780, 120],
         "text": settings.text("", 32, BODY, bold=False, wrap=True)},
        settings.button("ShareCloseButton", [360, -(top + 1140)], [360, 120], TEAL,
                        [on("ShareClose")], [
            settings.localized("ShareCloseLabel", "Close", "Close", [0, 0], [360, 120], 40,
                               color=WHITE)]),
    ])


def my_levels_scene():
    objects = [menu.camera(menu.BACKDROP), menu.audio_manager()]
    settings_button, panel = menu.gear([900, -50])
    objects.append({"name": "Header", "position": [0, 0], "size": [1080, 250], "children": [
        menu.icon_button("BackButton", [40, -50], "icon_back", on("BackToMain")),
        menu.localized("MyLevelsTitle", "My Levels", "My levels", [200, -50], [680, 140], 56,
                       INK, bold=True),
        settings_button,
    ]})
    if editor_there():
        objects.append(menu.text_button("NewLevelButton", [90, -262], [380, 110],
                                        "My Level New", "New level", on("NewLevel"),
                                        colour=menu.GOLD, font=34))
        objects.append(menu.text_button("EnterCodeButton", [490, -262], [500, 110], "Enter Code",
                                        "Play a friend's code", on("EnterCode"), font=34))
    else:
        objects.append(menu.text_button("EnterCodeButton", [90, -262], [900, 110], "Enter Code",
                                        "Play a friend's code", on("EnterCode"), font=40))
    objects.append(menu.localized(
        "EmptyNote", "My Levels Empty",
        "No levels of your own yet. Make one with New level, or play a friend's level "
        "from its code.", [120, -520], [840, 400], 42, BODY, wrap=True))
    objects += [card(slot) for slot in range(PAGE_SIZE)]
    objects.append(menu.icon_button("PrevPageButton", [90, -PAGER_TOP], "icon_prev",
                                    on("PrevPage"), size=110))
    objects.append({"name": "PageText", "position": [240, -PAGER_TOP], "size": [600, 110],
                    "text": {"text": "1 / 1", "color": BODY, "size": 40,
                             "align": "MiddleCenter", "bold": True}})
    objects.append(menu.icon_button("NextPageButton", [880, -PAGER_TOP], "icon_next",
                                    on("NextPage"), size=110))
    objects.append(code_dialog())
    objects.append(delete_dialog())
    objects.append(share_panel())
    if panel:
        objects.append(panel)
    # Before the back-key handler: an open dialog takes the back key first.
    objects.append({"name": CONTROLLER, "size": [0, 0], "behaviours": [CONTROLLER]})
    objects += menu.back_key("Main")
    return {"objects": objects}


# The main menu's row under the title: Daily, Statistics (make_daily_scenes.py),
# Create (make_editor_scenes.py) when it is there, and My levels, shared out
# evenly across the width of the pack cards' row.
ROW_Y, ROW_H = -502, 76
ROW_NAMES = ["DailyButton", "StatsButton", "CreateButton", "MyLevelsButton"]


def row_layout(count):
    """Left, width and gap of `count` buttons in the row."""
    left, right, gap = (60, 1020, 12) if count > 3 else (90, 990, 15)
    return left, (right - left - gap * (count - 1)) // count, gap


def main_row_centre(name):
    """Where a script presses an entry of the row (canvas units)."""
    names = [n for n in ROW_NAMES if n != "CreateButton" or editor_there()]
    left, width, gap = row_layout(len(names))
    return left + names.index(name) * (width + gap) + width / 2, -ROW_Y + ROW_H / 2


def main_entry(main):
    objects = main["objects"]
    objects[:] = [o for o in objects if o.get("name") != "MyLevelsButton"]
    at = max(i for i, o in enumerate(objects) if o.get("name") in ROW_NAMES) + 1
    objects.insert(at, menu.text_button(
        "MyLevelsButton", [0, ROW_Y], [100, ROW_H], "My Levels", "My levels",
        {"object": "MainController", "operation": "MyLevels"}))
    row = [o for o in objects if o.get("name") in ROW_NAMES]
    left, width, gap = row_layout(len(row))
    for i, button in enumerate(row):
        button["position"] = [left + i * (width + gap), ROW_Y]
        button["size"] = [width, ROW_H]
        label = button["children"][0]
        label["position"] = [8, 0]
        label["size"] = [width - 16, ROW_H - 8]
        label["text"]["size"] = 28 if len(row) > 3 else 32


if __name__ == "__main__":
    menu.write(SCENES / "MyLevels.json", my_levels_scene())
    main_path = SCENES / "Main.json"
    main = json.loads(main_path.read_text())
    main_entry(main)
    menu.write(main_path, main)
