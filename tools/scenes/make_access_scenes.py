#!/usr/bin/env python3
"""Adds the move history's buttons to the play menu (content/Prefebs/PlayMenu.json)
and the "Strength marks" switch to the settings panel (SettingsPanel.json).

The play menu:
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
LABEL_GAP = 12  # the least room between a label and the icon beside it
TOOL_BAR_TOP = 1670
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
    # Above the banner's strip (1800 to 1920), under the board's last row.
    bar["position"] = [0, -TOOL_BAR_TOP]
    # The first levels' lessons stand just above the tool bar.
    for lesson in menu["children"]:
        if lesson["name"] in ("Tutorial1", "Tutorial"):
            lesson["position"] = [40, -(TOOL_BAR_TOP - 10 - lesson["size"][1])]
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
                # Clear of the icon by LABEL_GAP, in every language.
                child["position"] = [54 + LABEL_GAP, 0]
                child["size"] = [width - 58 - LABEL_GAP, BUTTON_H]
                child["text"]["size"] = 26
                child["text"]["align"] = "MiddleLeft"
        children.append(tool)
        x += width + GAP
    bar["children"] = children
    # A tick beside the caption of a level already cleared (the menu shows it).
    top = next(c for c in menu["children"] if c["name"] == "MenuBar")
    # The caption, "Level 12" in the player's language (the menu gives the number).
    caption = next(c for c in top["children"] if c["name"] == "CurrentLevel")
    caption["behaviours"] = [{"type": "LocalizedText", "fields": {"term": "Level Caption"}}]
    caption["text"]["size"] = 46  # "Уровень 200" clear of the level arrows
    # The dialogs' icon buttons: each label keeps clear of its icon.
    def spread(node):
        kids = node.get("children", [])
        icons = [c for c in kids if c["name"].endswith("Icon")]
        for label in (c for c in kids if c["name"].endswith("Label") and "text" in c):
            for icon in icons:
                room = icon["position"][0] + icon["size"][0] + LABEL_GAP - label["position"][0]
                if icon["position"][0] < label["position"][0] and room > 0:
                    label["position"] = [label["position"][0] + room, label["position"][1]]
                    label["size"] = [label["size"][0] - room, label["size"][1]]
        for c in kids:
            spread(c)
    for part in menu["children"]:
        if part["name"] != "ToolBar":
            spread(part)
    top["children"] = [c for c in top["children"] if c["name"] != "ClearedMark"]
    top["children"].append({
        "name": "ClearedMark", "active": False, "position": [674, -48], "size": [44, 44],
        "image": {"color": [0.24, 0.68, 0.42, 1], "catchInput": False,
                  "sprite": "Sprites/icon_check"},
    })
    # The sound of a block let go where it cannot lie.
    audio = next(c for c in menu["children"] if c["name"] == "AudioManager")
    for behaviour in audio["behaviours"]:
        if isinstance(behaviour, dict) and behaviour.get("type") == "AudioManager":
            behaviour["fields"]["refusedEffect"] = "audio/refused"
    PLAY_MENU.write_text(json.dumps(menu, indent=1, ensure_ascii=False) + "\n")
    print(f"wrote {PLAY_MENU.relative_to(ROOT)}")


ROW = 150  # the settings rows' pitch
FRAME_HEIGHT = 1190  # the panel's frame as make_settings_scenes.py lays it out
MARKS_Y = -1445  # the new row's switch, under the skin button


def patch_settings_panel():
    """A "Strength marks" switch row at the foot of the panel, under the
    language and skin buttons (which stay where they are); the frame grows
    by one row."""
    path = ROOT / "content" / "Prefebs" / "SettingsPanel.json"
    panel = json.loads(path.read_text())
    children = [c for c in panel["children"] if not c["name"].startswith("StrengthMarks")]
    by_name = {c["name"]: c for c in children}
    # At least one row taller; a panel laid out taller already keeps its size.
    by_name["SettingsFrame"]["size"][1] = max(by_name["SettingsFrame"]["size"][1],
                                              FRAME_HEIGHT + ROW)
    icon = json.loads(json.dumps(by_name["NightModeIcon"]))
    label = json.loads(json.dumps(by_name["NightModeLabel"]))
    switch = json.loads(json.dumps(by_name["NightModeSwitch"]))
    icon.update(name="StrengthMarksIcon", position=[140, MARKS_Y - 10])
    icon["image"]["sprite"] = "Sprites/icon_marks"
    label.update(name="StrengthMarksLabel", position=[240, MARKS_Y + 15])
    label["text"]["text"] = "Strength marks"
    label["behaviours"] = [{"type": "LocalizedText", "fields": {"term": "Strength Marks"}}]
    switch.update(name="StrengthMarksSwitch", position=[650, MARKS_Y])
    switch["button"] = {"onClick": [{"object": "StrengthMarksSwitch", "operation": "Toggle"}]}
    switch["children"][0]["name"] = "StrengthMarksSwitchText"
    switch["children"][0]["text"]["text"] = "Off"
    switch["behaviours"] = [{"type": "StrengthMarksSwitch", "fields": {
        "text": "StrengthMarksSwitchText", "image": "StrengthMarksSwitch"}}]
    at = children.index(by_name["SettingsSkinButton"]) + 1
    children[at:at] = [icon, label, switch]
    panel["children"] = children
    path.write_text(json.dumps(panel, indent=1, ensure_ascii=False) + "\n")
    print(f"wrote {path.relative_to(ROOT)}")


if __name__ == "__main__":
    patch_play_menu()
    patch_settings_panel()
