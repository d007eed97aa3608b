#!/usr/bin/env python3
"""Writes the settings screens: the settings panel template
content/Prefebs/SettingsPanel.json (with its language panel), the exit dialog
template content/Prefebs/ExitDialog.json, the skin screen
content/scenes/Skin.json, and puts the settings gear and the panel into the
play menu (content/Prefebs/PlayMenu.json; run again, it replaces them).

A scene places the panel as
  {"template": "Prefebs/SettingsPanel", "name": "SettingsPanel", "order": 40}
and a button of its own that runs "Settings" on it. The play screen also
names its caption and clear background for night mode:
  "fields": {"SettingsController": {"currentLevel": "CurrentLevel", "clearBG": "ClearBG"}}
The top-level screen places the exit dialog, which brings its own back-key
controller (sceneToGo "Exit"): the screen needs no other.

Run from anywhere: python3 tools/scenes/make_settings_scenes.py
"""
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
CONTENT = ROOT / "content"

CANVAS_W, CANVAS_H = 1080, 1920
INK = [0.22, 0.24, 0.3, 1]
BODY = [0.42, 0.45, 0.52, 1]
WHITE = [1, 1, 1, 1]
DIM = [0.05, 0.06, 0.1, 0.55]
TEAL = "#3DB6A5"
AMBER = "#F7B538"
NIGHT_INK = [0.93, 0.94, 0.97, 1]
NIGHT_BODY = [0.68, 0.7, 0.76, 1]
ON = [100 / 255, 110 / 255, 250 / 255, 1]
OFF = [127 / 255, 127 / 255, 127 / 255, 1]

# The language panel: each language named in its own tongue and drawn with
# its own font; the argument is the name the localisation package knows.
LANGUAGES = [
    ("English", "English", "en"),
    ("French", "Français", "fr"),
    ("German", "Deutsch", "de"),
    ("Japanese", "日本語", "ja"),
    ("Korean", "한국어", "ko"),
    ("Russian", "Русский", "ru"),
]

# Skin entries: the term of the skin's name and the tint of its picture.
SKINS = [
    ("Skin Classic", "#5B8CF2"),
    ("Skin Jelly", "#F2845B"),
    ("Skin Gem", "#3DB6A5"),
    ("Skin Bubble", "#A66BE0"),
    ("Skin Pillow", "#EDB23E"),
    ("Skin Candy", "#E8608A"),
]


def text(value, size, color=INK, bold=True, align="MiddleCenter", wrap=False, **extra):
    t = {"text": value, "color": color, "size": size, "align": align, "bold": bold, "wrap": wrap}
    t.update(extra)
    return t


def localized(name, term, english, position, size, font, night=None, **kw):
    o = {"name": name, "position": position, "size": size, "text": text(english, font, **kw),
         "behaviours": [{"type": "LocalizedText", "fields": {"term": term}}]}
    if night is not None:
        # On a screen whose background follows night mode.
        o["behaviours"].append({"type": "NightModeColor", "fields": {
            "day": o["text"]["color"], "night": night}})
    return o


def image(name, position, size, sprite, color=WHITE, catch=False, slice_=None, **extra):
    img = {"color": color, "sprite": sprite, "catchInput": catch}
    if slice_ is not None:
        img["slice"] = slice_
    o = {"name": name, "position": position, "size": size, "image": img}
    o.update(extra)
    return o


def button(name, position, size, color, bindings, children, sprite="Sprites/button", slice_=28):
    return {"name": name, "position": position, "size": size,
            "image": {"color": color, "sprite": sprite, "slice": slice_},
            "button": {"onClick": bindings}, "children": children}


def on(obj, op, **arg):
    b = {"object": obj, "operation": op}
    b.update(arg)
    return b


def icon_button(name, position, size, icon, bindings, color="#FFFFFF", icon_color=INK):
    pad = size * 0.14
    return button(name, position, [size, size], color, bindings, [
        image(name + "Icon", [pad, -pad], [size - 2 * pad, size - 2 * pad], "Sprites/" + icon,
              icon_color)])


def dialog_frame(prefix, top, height, badge_icon, badge_color, width=860):
    """The dim layer, the panel and its round badge, as the play menu's dialogs."""
    left = (CANVAS_W - width) // 2
    return [
        {"name": prefix + "Dim", "position": [0, 0], "size": [CANVAS_W, CANVAS_H],
         "image": {"color": DIM, "catchInput": True}},
        image(prefix + "Frame", [left, -top], [width, height], "Sprites/panel", catch=True,
              slice_=40),
        image(prefix + "Badge", [470, -(top - 70)], [140, 140], "Sprites/button_round",
              badge_color),
        image(prefix + "BadgeIcon", [496, -(top - 44)], [88, 88], "Sprites/" + badge_icon),
    ]


# ---- The settings panel -------------------------------------------------------

SWITCHES = [
    # (field prefix, operation, icon, term, English label)
    ("bgm", "BGM", "icon_music", "Music", "Music"),
    ("effect", "Effect", "icon_sound", "Sound Effects", "Sound effects"),
    ("noti", "Noti", "icon_notification", "Notifications", "Notifications"),
    ("nightMode", "NightMode", "icon_night", "Night Mode", "Night mode"),
]

PANEL_TOP = 330
ROW_TOP = 540
ROW_STEP = 150
ERROR = [0.82, 0.22, 0.25, 1]


def switch_row(i, prefix, operation, icon, term, english):
    y = ROW_TOP + i * ROW_STEP
    name = operation + "Switch"
    return [
        image(operation + "Icon", [140, -(y + 25)], [80, 80], "Sprites/" + icon, BODY),
        localized(operation + "Label", term, english, [240, -y], [400, 130], 42,
                  align="MiddleLeft"),
        button(name, [650, -(y + 15)], [280, 100], ON, [on("SettingsPanel", operation)], [
            {"name": name + "Text", "position": [0, 0], "size": [280, 100],
             "text": text("On", 40, WHITE)}]),
    ]


def name_row(y):
    """The player's online name and the button that opens the name dialog."""
    return [
        image("NameIcon", [140, -(y + 25)], [80, 80], "Sprites/icon_cloud", BODY),
        localized("NameLabel", "Player Name", "Player name", [240, -y], [400, 56], 32,
                  color=BODY, bold=False, align="MiddleLeft"),
        {"name": "PlayerNameText", "position": [240, -(y + 52)], "size": [400, 70],
         "text": text("", 34, align="MiddleLeft")},
        button("RenameButton", [650, -(y + 15)], [280, 100], TEAL,
               [on("SettingsPanel", "Rename")], [
            localized("RenameLabel", "Change", "Change", [0, 0], [280, 100], 40, color=WHITE)]),
    ]


def name_dialog():
    top, height = 600, 720
    children = dialog_frame("Name", top, height, "icon_cloud", TEAL)
    children.append(localized("NameTitle", "Player Name", "Player name", [150, -(top + 80)],
                              [780, 90], 56))
    children.append(image("NameFieldBox", [150, -(top + 200)], [780, 120], "Sprites/button_flat",
                          [0.93, 0.94, 0.96, 1], slice_=28, children=[
        {"name": "NameField", "position": [30, 0], "size": [720, 120],
         "text": text("|", 36, bold=False, align="MiddleLeft")}]))
    children.append({"name": "NameProblem", "position": [150, -(top + 340)], "size": [780, 110],
                     "text": text("", 34, ERROR, bold=False, wrap=True)})
    y = top + 520
    children.append(button("NameCancelButton", [170, -y], [360, 120], "#E9EDF5",
                           [on("SettingsPanel", "RenameCancel")], [
        localized("NameCancelLabel", "Cancel", "Cancel", [0, 0], [360, 120], 40)]))
    children.append(button("NameOkButton", [550, -y], [360, 120], TEAL,
                           [on("SettingsPanel", "RenameOk")], [
        localized("NameOkLabel", "OK", "OK", [0, 0], [360, 120], 40, color=WHITE)]))
    return {"name": "NameDialog", "position": [0, 0], "size": [CANVAS_W, CANVAS_H],
            "group": {"alpha": 0, "input": False}, "children": children}


def wide_button(name, y, color, icon, term, english, operation, label_color=INK, x=140,
                width=800, font=44):
    return button(name, [x, -y], [width, 120], color, [on("SettingsPanel", operation)], [
        image(name + "Icon", [30, -22], [76, 76], "Sprites/" + icon, label_color),
        localized(name + "Label", term, english, [120, 0], [width - 160, 120], font,
                  color=label_color)])


# The language and skin buttons share a row ("Skins" is short in every
# language); "Link a device" has the next.
LANGUAGE_W, SKINS_X, SKINS_W = 440, 600, 340


def link_dialog():
    """Another device on this account: a one-time code to show, or one to enter.
    Without a server the dialog is a short one saying linking needs one."""
    top, height = 420, 1100
    frame = dialog_frame("Link", top, height, "icon_share", TEAL)
    controls = frame[1:] + [
        localized("LinkTitle", "Link Device", "Link a device", [150, -(top + 80)], [780, 90], 56),
        icon_button("LinkCloseButton", [820, -(top + 20)], 96, "icon_close",
                    [on("SettingsPanel", "LinkClose")]),
        localized("LinkShowHint", "Link Show Hint", "Play this progress on another device:",
                  [150, -(top + 170)], [780, 84], 30, color=BODY, bold=False, wrap=True),
        button("LinkShowButton", [150, -(top + 250)], [780, 120], TEAL,
               [on("SettingsPanel", "LinkShowCode")], [
            localized("LinkShowLabel", "Link Show Code", "Show a code", [0, 0], [780, 120], 44,
                      color=WHITE)]),
        {"name": "LinkCodeText", "position": [150, -(top + 380)], "size": [780, 110],
         "text": text("", 76)},
        localized("LinkCodeHint", "Link Code Hint",
                  "Enter it there within 10 minutes. It works once.", [150, -(top + 490)],
                  [780, 90], 30, color=BODY, bold=False, wrap=True),
        image("LinkRule", [150, -(top + 600)], [780, 4], "Sprites/button_flat",
              [0.88, 0.9, 0.93, 1]),
        localized("LinkEnterHint", "Link Enter Hint", "Or enter a code from another device:",
                  [150, -(top + 620)], [780, 84], 30, color=BODY, bold=False, wrap=True),
        button("LinkFieldBox", [150, -(top + 710)], [500, 120], [0.93, 0.94, 0.96, 1],
               [on("SettingsPanel", "LinkType")], [
            {"name": "LinkField", "position": [30, 0], "size": [440, 120],
             "text": text("", 44, align="MiddleLeft")}], sprite="Sprites/button_flat"),
        button("LinkJoinButton", [670, -(top + 710)], [260, 120], TEAL,
               [on("SettingsPanel", "LinkJoin")], [
            localized("LinkJoinLabel", "Link Join", "Join", [0, 0], [260, 120], 44,
                      color=WHITE)]),
        {"name": "LinkMessage", "position": [150, -(top + 850)], "size": [780, 200],
         "text": text("", 34, ERROR, bold=False, wrap=True)},
    ]
    short_top, short_height = 600, 640
    absent = dialog_frame("LinkAbsent", short_top, short_height, "icon_share", TEAL)[1:] + [
        localized("LinkAbsentTitle", "Link Device", "Link a device", [150, -(short_top + 80)],
                  [780, 90], 56),
        localized("LinkAbsentText", "Link No Server",
                  "Linking devices needs a game server. This game keeps its progress on this "
                  "device.", [150, -(short_top + 200)], [780, 200], 36, color=BODY, bold=False,
                  wrap=True),
        button("LinkAbsentOkButton", [360, -(short_top + 450)], [360, 120], TEAL,
               [on("SettingsPanel", "LinkClose")], [
            localized("LinkAbsentOkLabel", "OK", "OK", [0, 0], [360, 120], 40, color=WHITE)]),
    ]
    children = [frame[0],
                {"name": "LinkControls", "position": [0, 0], "size": [CANVAS_W, CANVAS_H],
                 "group": {"alpha": 1, "input": True}, "children": controls},
                {"name": "LinkAbsent", "position": [0, 0], "size": [CANVAS_W, CANVAS_H],
                 "group": {"alpha": 0, "input": False}, "children": absent}]
    return {"name": "LinkDialog", "position": [0, 0], "size": [CANVAS_W, CANVAS_H],
            "group": {"alpha": 0, "input": False}, "children": children}


def language_panel():
    top, height = 420, 1080
    children = dialog_frame("Language", top, height, "icon_language", TEAL, width=800)
    children.append(localized("LanguageTitle", "Language", "Language", [180, -(top + 80)],
                              [720, 90], 56))
    children.append(icon_button("LanguageCloseButton", [820, -(top + 20)], 96, "icon_close",
                                [on("SettingsPanel", "LanguageClose")]))
    for i, (name, shown, code) in enumerate(LANGUAGES):
        children.append(button("Language" + name, [220, -(top + 200 + i * 130)], [640, 110],
                               "#FFFFFF", [on("SettingsPanel", "LanguageSelect", argument=name)], [
            {"name": "Language" + name + "Name", "position": [0, 0], "size": [640, 110],
             "text": text(shown, 44, INK, language=code)}]))
    return {"name": "LanguagePanel", "position": [0, 0], "size": [CANVAS_W, CANVAS_H],
            "group": {"alpha": 0, "input": False}, "children": children}


def settings_panel():
    # Down to the name row with a margin, clear of the bottom banner.
    height = 1455
    children = dialog_frame("Settings", PANEL_TOP, height, "icon_settings", TEAL, width=900)
    children.append(localized("SettingsTitle", "Settings", "Settings", [140, -(PANEL_TOP + 80)],
                              [800, 90], 60))
    children.append(icon_button("SettingsCloseButton", [860, -(PANEL_TOP + 20)], 96,
                                "icon_close", [on("SettingsPanel", "Close")]))
    for i, row in enumerate(SWITCHES):
        children += switch_row(i, *row)
    y = ROW_TOP + len(SWITCHES) * ROW_STEP + 10
    children.append(wide_button("SettingsLanguageButton", y, "#E9EDF5", "icon_language", "Language",
                                "Language", "Language", width=LANGUAGE_W, font=40))
    children.append(wide_button("SettingsSkinButton", y, AMBER, "icon_skin", "Skins", "Skins",
                                "Skin", label_color=WHITE, x=SKINS_X, width=SKINS_W,
                                font=40))
    children.append(wide_button("SettingsLinkButton", y + 150, "#E9EDF5", "icon_share",
                                "Link Device", "Link a device", "LinkDevice"))
    # At the foot, so that every other button keeps its place; the row
    # between the skin button and this one is the strength marks switch,
    # which tools/scenes/make_access_scenes.py puts there.
    children += name_row(y + 300 + ROW_STEP)
    children.append(language_panel())
    children.append(name_dialog())
    children.append(link_dialog())
    fields = {}
    for prefix, operation, *_ in SWITCHES:
        fields[prefix + "Text"] = operation + "SwitchText"
        fields[prefix + "Image"] = operation + "Switch"
    fields.update({"language": "LanguagePanel", "onColor": ON, "offColor": OFF,
                   "playerName": "PlayerNameText", "nameDialog": "NameDialog",
                   "nameField": "NameField", "nameProblem": "NameProblem",
                   "linkDialog": "LinkDialog", "linkControls": "LinkControls",
                   "linkAbsent": "LinkAbsent",
                   "linkCode": "LinkCodeText", "linkField": "LinkField",
                   "linkMessage": "LinkMessage"})
    return {"name": "SettingsPanel", "position": [0, 0], "size": [CANVAS_W, CANVAS_H],
            "group": {"alpha": 0, "input": False},
            "behaviours": [{"type": "SettingsController", "fields": fields}],
            "children": children}


# ---- The exit dialog -------------------------------------------------------------


def exit_dialog():
    top, height = 420, 920
    children = dialog_frame("Exit", top, height, "icon_home", TEAL)
    children.append(localized("ExitTitle", "Exit Title", "Leave the game?", [150, -(top + 80)],
                              [780, 90], 56))
    # Where the exit advertisement shows (a medium rectangle); empty until
    # the advertising controller puts one there.
    children.append({"name": "ExitDialogAd", "position": [240, -(top + 190)], "size": [600, 500],
                     "image": {"color": [0.93, 0.94, 0.96, 1], "sprite": "Sprites/button_flat",
                               "slice": 28, "catchInput": False}})
    y = top + 740
    children.append(button("ExitCancelButton", [170, -y], [360, 120], TEAL,
                           [on("ExitDialog", "confirmCancel")], [
        localized("ExitCancelLabel", "Keep Playing", "Keep playing", [0, 0], [360, 120], 40,
                  color=WHITE)]))
    children.append(button("ExitOkButton", [550, -y], [360, 120], "#E9EDF5",
                           [on("ExitDialog", "confirmOk")], [
        localized("ExitOkLabel", "Exit", "Exit", [0, 0], [360, 120], 40)]))
    return {"name": "ExitDialog", "position": [0, 0], "size": [CANVAS_W, CANVAS_H],
            "group": {"alpha": 0, "input": False},
            "behaviours": [{"type": "AndroidBackButtonCtrl",
                            "fields": {"sceneToGo": "Exit", "exitDialog": "ExitDialog"}}],
            "children": children}


# ---- The skin screen ---------------------------------------------------------------

CELL, GAP, COLUMNS = 440, 40, 2


def skin_entry(i, term, tint):
    n = str(i + 1)
    return {"name": n, "size": [CELL, CELL],
            "image": {"color": WHITE, "sprite": "Sprites/skin_card"},
            "button": {"onClick": [on("SkinGrid", "OnClickSkin", argumentObject="@self")]},
            "children": [
                image("SkinChoice" + n, [0, 0], [CELL, CELL], "Sprites/skin_choice", [1, 1, 1, 0]),
                image("SkinPicture" + n, [110, -60], [220, 220], "Sprites/skin" + n, tint),
                image("SkinLock" + n, [0, 0], [CELL, CELL], "Sprites/skin_lock", [1, 1, 1, 0]),
                localized("SkinName" + n, term, term.split()[-1], [20, -310], [400, 90], 44),
            ]}


def skin_scene():
    rows = 6 // COLUMNS
    objects = [
        {"name": "Main Camera", "camera": {"background": [0.95, 0.94, 0.92, 1]}},
        {"name": "MapColor", "behaviours": ["MapColor"]},
        {"name": "AudioManager",
         "audio": {"clip": "audio/music", "volume": 0.55, "loop": True, "playOnAwake": False},
         "behaviours": [{"type": "AudioManager", "fields": {
             "blockUpEffect": "audio/block_up", "blockDownEffect": "audio/block_down",
             "btnEffect": "audio/button", "resetEffect": "audio/reset",
             "clearEffect": "audio/clear"}}]},
        {"name": "AndroidBackButtonCtrl",
         "behaviours": [{"type": "AndroidBackButtonCtrl", "fields": {"sceneToGo": ""}}]},
        {"name": "SkinTopBar", "position": [0, 0], "size": [CANVAS_W, 132], "children": [
            icon_button("SkinBackButton", [28, -22], 96, "icon_back",
                        [on("AndroidBackButtonCtrl", "Back")]),
            localized("SkinTitle", "Skins", "Skins", [140, -20], [800, 100], 60,
                      night=NIGHT_INK),
        ]},
        localized("SkinHint", "Skin Unlock Hint", "A new skin every 50 cleared levels",
                  [60, -150], [960, 70], 36, color=BODY, bold=False, night=NIGHT_BODY),
        {"name": "SkinGrid", "position": [80, -260],
         "size": [COLUMNS * CELL + GAP, rows * (CELL + GAP)],
         "grid": {"cellSize": [CELL, CELL], "spacing": [GAP, GAP], "columns": COLUMNS},
         "behaviours": ["SelectSkinController"],
         "children": [skin_entry(i, term, tint) for i, (term, tint) in enumerate(SKINS)]},
    ]
    return {"objects": objects}


# ---- The play menu's gear -------------------------------------------------------------


def patch_play_menu():
    path = CONTENT / "Prefebs" / "PlayMenu.json"
    menu = json.loads(path.read_text())
    bar = next(c for c in menu["children"] if c["name"] == "MenuBar")
    bar["children"] = [c for c in bar["children"] if c["name"] != "SettingsButton"]
    bar["children"].insert(1, icon_button("SettingsButton", [146, -22], 96, "icon_settings",
                                          [on("SettingsPanel", "Settings")]))
    menu["children"] = [c for c in menu["children"] if c.get("name") != "SettingsPanel"]
    menu["children"].append({
        "template": "Prefebs/SettingsPanel", "name": "SettingsPanel",
        "fields": {"SettingsController": {"currentLevel": "CurrentLevel", "clearBG": "ClearBG"}}})
    write(path, menu)


def write(path, data):
    path.write_text(json.dumps(data, indent=1, ensure_ascii=False) + "\n")
    print(f"wrote {path.relative_to(ROOT)}")


if __name__ == "__main__":
    write(CONTENT / "Prefebs" / "SettingsPanel.json", settings_panel())
    write(CONTENT / "Prefebs" / "ExitDialog.json", exit_dialog())
    write(CONTENT / "scenes" / "Skin.json", skin_scene())
    patch_play_menu()
