#!/usr/bin/env python3
"""Writes the menu screens: content/scenes/Init.json (the title),
content/scenes/Main.json (the main menu with the attendance card),
content/scenes/Select.json (the level grid) and the level button template
content/Prefebs/Level.json.

The look follows the play screen's: a warm light backdrop, white raised
buttons with dark icons, dialogs on a dimmed screen with a white panel, teal
action buttons with white bold labels.

The settings panel ("Prefebs/SettingsPanel") and the exit dialog
("Prefebs/ExitDialog") are templates of their own; a screen carries them,
its gear button opens the panel and its back-key handler is placed, as soon
as they exist in content/Prefebs and the back-key behaviour is registered
in screens/. Run again after they land.

Run from anywhere: python3 tools/scenes/make_menu_scenes.py
"""
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
SCENES = ROOT / "content" / "scenes"
PREFEBS = ROOT / "content" / "Prefebs"

BACKDROP = [0.95, 0.94, 0.92, 1]
TITLE_BACKDROP = [0.13, 0.15, 0.24, 1]
DARK = [0.22, 0.24, 0.3, 1]
GREY_TEXT = [0.42, 0.45, 0.52, 1]
WHITE = [1, 1, 1, 1]
TEAL = "#3DB6A5"
GOLD = "#F7B538"
CARD = [0.21, 0.24, 0.36, 1]
# Pack emblems in the colours their level grids start with.
PACK_COLOURS = ["#FF7A70", "#F5C542", "#5CCB7A", "#4FA3F0", "#A879F0"]
PACKS = [("Joy", "Joy Pack", 200), ("Relax", "Relax Pack", 200), ("Happy", "Happy Pack", 100),
         ("Delight", "Delight Pack", 100), ("Journey", "Journey Pack", 200)]


def localized(name, term, english, position, size, font, color, bold=False, wrap=False,
              align="MiddleCenter"):
    return {"name": name, "position": position, "size": size,
            "text": {"text": english, "color": color, "size": font, "align": align,
                     "bold": bold, "wrap": wrap},
            "behaviours": [{"type": "LocalizedText", "fields": {"term": term}}]}


def icon_button(name, position, icon, binding=None, size=140, tint="#FFFFFF"):
    button = {"name": name, "position": position, "size": [size, size],
              "image": {"color": tint, "sprite": "Sprites/button_round"},
              "children": [{"name": name + "Icon",
                            "position": [size * 0.22, -size * 0.2],
                            "size": [size * 0.56, size * 0.56],
                            "image": {"color": DARK, "catchInput": False,
                                      "sprite": "Sprites/" + icon}}]}
    button["button"] = {"onClick": [binding]} if binding else {}
    return button


def text_button(name, position, size, term, english, binding, colour=TEAL, label=WHITE, font=44):
    return {"name": name, "position": position, "size": size,
            "image": {"color": colour, "sprite": "Sprites/button", "slice": 28},
            "button": {"onClick": [binding]},
            "children": [localized(name + "Label", term, english, [20, 0],
                                   [size[0] - 40, size[1] - 8], font, label, bold=True)]}


def dim():
    return {"name": "Dim", "position": [0, 0], "size": [1080, 1920],
            "image": {"color": [0.05, 0.06, 0.1, 0.55], "catchInput": True}}


def audio_manager():
    # The game's one sound player; the first screen's copy stays for the run.
    return {
        "name": "AudioManager",
        "audio": {"clip": "audio/music", "volume": 0.55, "loop": True, "playOnAwake": False},
        "behaviours": [{"type": "AudioManager", "fields": {
            "blockUpEffect": "audio/block_up", "blockDownEffect": "audio/block_down",
            "btnEffect": "audio/button", "resetEffect": "audio/reset",
            "clearEffect": "audio/clear"}}],
    }


def starfall():
    # Falls behind everything; the first screen's copy stays for the run. A
    # short shower behind the title rather than stars over the whole screen:
    # while they fall every frame is drawn, and the smaller the part of the
    # screen they touch, the less a menu at rest costs.
    return {
        "name": "Starfall", "order": -10, "position": [0, 80], "size": [1080, 40],
        "particles": {"sprite": "Sprites/particle", "startColor": [1, 1, 1, 1], "rate": 8,
                      "life": [2.2, 3.4], "size": [10, 26], "velocityMin": [-18, -150],
                      "velocityMax": [18, -230], "spin": 0, "max": 40,
                      "playOnAwake": True, "fadeOut": True},
        "behaviours": [{"type": "Starfall", "fields": {
            "startColor1": [0.55, 0.68, 1.0, 0.75], "startColor2": [1.0, 0.95, 0.7, 0.9],
            "scenes": ["Init", "Main"]}}],
    }


def camera(background):
    return {"name": "Main Camera", "camera": {"background": background}}


# ---- shared pieces that come from other templates ----------------------------------

def template_node(path):
    file = PREFEBS / (path.split("/", 1)[1] + ".json")
    return json.loads(file.read_text()) if file.exists() else None


def behaviour_registered(name):
    needle = f'Register<{name}>("{name}")'
    return any(needle in p.read_text() for p in (ROOT / "screens").glob("*.cpp"))


def find_with_behaviour(node, behaviour):
    for b in node.get("behaviours", []):
        if (b if isinstance(b, str) else b.get("type")) == behaviour:
            return node
    for child in node.get("children", []):
        found = find_with_behaviour(child, behaviour)
        if found:
            return found
    return None


def settings_panel():
    """The settings panel's template instance and the name of the object that
    runs "Settings", or (None, None) while the template does not exist."""
    node = template_node("Prefebs/SettingsPanel")
    if node is None or not behaviour_registered("SettingsController"):
        return None, None
    owner = find_with_behaviour(node, "SettingsController")
    if owner is None or not owner.get("name"):
        return None, None
    return {"template": "Prefebs/SettingsPanel", "name": owner["name"], "order": 40}, owner["name"]


def back_key(scene_to_go):
    """The back-key handler; Main's opens the exit dialog. Empty while the
    behaviour (or, for Main, the dialog's template) is not there yet."""
    if not behaviour_registered("AndroidBackButtonCtrl"):
        return []
    fields = {"sceneToGo": scene_to_go}
    objects = []
    if scene_to_go == "Exit":
        dialog = template_node("Prefebs/ExitDialog")
        if dialog is None or not dialog.get("name"):
            return []
        objects.append({"template": "Prefebs/ExitDialog", "order": 45})
        # The dialog may bring its own handler: one back key, one handler.
        if find_with_behaviour(dialog, "AndroidBackButtonCtrl"):
            return objects
        fields["exitDialog"] = dialog["name"]
    objects.append({"name": "AndroidBackButtonCtrl", "size": [0, 0],
                    "behaviours": [{"type": "AndroidBackButtonCtrl", "fields": fields}]})
    return objects


def gear(position):
    panel, owner = settings_panel()
    binding = {"object": owner, "operation": "Settings"} if owner else None
    return icon_button("SettingsButton", position, "icon_settings", binding), panel


# ---- Init ----------------------------------------------------------------------------

def init_scene():
    objects = [camera(TITLE_BACKDROP), audio_manager(), starfall()]
    objects.append({"name": "Logo", "position": [340, -520], "size": [400, 400],
                    "image": {"color": WHITE, "sprite": "Sprites/title_logo",
                              "catchInput": False}})
    title = localized("Title", "Game Title", "Vemo", [90, -960], [900, 240], 190,
                      [0.5, 0.5, 0.5, 1], bold=True)
    objects.append(title)
    objects.append(localized("Tagline", "Tagline", "Mix the colours, fill the board",
                             [90, -1210], [900, 90], 44, [0.78, 0.82, 0.95, 1]))
    objects.append({"name": "Init", "size": [0, 0],
                    "behaviours": [{"type": "Init", "fields": {"title": "Title"}}]})
    return {"objects": objects}


# ---- Main ----------------------------------------------------------------------------

# The pack cards stand below the Daily and Statistics entries (make_daily_scenes.py).
CARD_X, CARD_W, CARD_H, CARD_TOP, CARD_GAP = 90, 900, 196, 590, 8


def pack_card(index):
    key, term, size = PACKS[index]
    top = CARD_TOP + index * (CARD_H + CARD_GAP)
    children = [
        {"name": f"{key}Emblem", "position": [24, -22], "size": [150, 150],
         "image": {"color": PACK_COLOURS[index], "sprite": "Sprites/pack_emblem",
                   "catchInput": False}},
        # Room for the longest pack title of the six languages at this size.
        localized(f"{key}Name", term, term, [196, -26], [680, 80], 48, WHITE, bold=True,
                  align="MiddleLeft"),
        {"name": f"{key}Level", "position": [196, -108], "size": [400, 64],
         "text": {"text": f"0  /  {size}", "color": [0.78, 0.82, 0.95, 1], "size": 42,
                  "align": "MiddleLeft"}},
        localized(f"New{key}", "New Badge", "NEW!", [600, -110], [266, 60], 38,
                  [1, 1, 1, 0], bold=True, align="MiddleRight"),
    ]
    if key == "Journey":
        children.append({"name": "JourneyLockBG", "position": [0, 0], "size": [CARD_W, CARD_H],
                         "image": {"color": [0.05, 0.06, 0.1, 0.55], "sprite": "Sprites/button",
                                   "slice": 28, "catchInput": False}})
        # Over the emblem, clear of the pack's title in every language.
        children.append({"name": "JourneyLock", "position": [44, -42], "size": [110, 110],
                         "image": {"color": WHITE, "sprite": "Sprites/icon_lock",
                                   "catchInput": False}})
    return {"name": f"{key}Button", "position": [CARD_X, -top], "size": [CARD_W, CARD_H],
            "image": {"color": CARD, "sprite": "Sprites/button", "slice": 28},
            "button": {"onClick": [{"object": "MainController", "operation": "SelectPack",
                                    "argument": str(index)}]},
            "children": children}


def rate_dialog():
    return {"name": "RateDialog", "order": 20, "position": [0, 0], "size": [1080, 1920],
            "group": {"alpha": 0, "input": False},
            "children": [dim(), {
                "name": "Panel", "position": [540, -960], "size": [0, 0],
                "children": [
                    {"name": "Frame", "position": [-430, 410], "size": [860, 850],
                     "image": {"color": "#FFFFFF", "sprite": "Sprites/panel", "slice": 40}},
                    {"name": "Badge", "position": [-70, 470], "size": [140, 140],
                     "image": {"color": GOLD, "catchInput": False,
                               "sprite": "Sprites/button_round"}},
                    {"name": "BadgeIcon", "position": [-44, 444], "size": [88, 88],
                     "image": {"color": WHITE, "catchInput": False, "sprite": "Sprites/icon_star"}},
                    localized("RateTitle", "Rate Title", "Enjoying Vemo?", [-390, 320],
                              [780, 80], 54, DARK, bold=True),
                    localized("RateBody", "Rate Body",
                              "Would you rate it in the store? It helps us a lot.",
                              [-370, 230], [740, 140], 38, GREY_TEXT, wrap=True),
                    text_button("RateOkButton", [-300, 40], [600, 116], "Rate Now", "Rate now",
                                {"object": "MainController", "operation": "RateOk"}),
                    text_button("RateLaterButton", [-300, -100], [600, 116], "Later", "Later",
                                {"object": "MainController", "operation": "RateLater"},
                                colour="#FFFFFF", label=DARK),
                    text_button("RateNoButton", [-300, -240], [600, 116], "No Thanks",
                                "No thanks", {"object": "MainController", "operation": "RateNo"},
                                colour="#FFFFFF", label=GREY_TEXT),
                ]}]}


def day_marker(n):
    row, col = (0, n - 1) if n <= 4 else (1, n - 5)
    width, gap = 180, 36
    left = -(4 * width + 3 * gap) // 2 if row == 0 else -(3 * width + 2 * gap) // 2
    return {"name": f"Day{n}", "position": [left + col * (width + gap), 170 - row * 230],
            "size": [width, 200],
            "image": {"color": "#FFFFFF", "sprite": "Sprites/day_slot", "catchInput": False},
            "children": [
                {"name": f"Day{n}Face", "position": [30, -30], "size": [120, 120],
                 "image": {"color": "#E8EEF8", "sprite": "Sprites/day_face",
                           "catchInput": False},
                 "children": [{"name": f"Day{n}Number", "position": [0, 0], "size": [120, 120],
                               "text": {"text": str(n), "color": [0.55, 0.6, 0.72, 1],
                                        "size": 60, "bold": True}}]},
                {"name": f"Day{n}Stamp", "position": [10, -10], "size": [160, 160],
                 "image": {"color": [1, 1, 1, 0], "sprite": "Sprites/stamp",
                           "catchInput": False}},
            ]}


def attendance():
    return {"name": "Attendance", "order": 25, "position": [0, 0], "size": [1080, 1920],
            "group": {"alpha": 0, "input": False},
            "behaviours": [{"type": "AttendanceController", "fields": {"confirm": "ConfirmLabel"}}],
            "children": [dim(), {
                "name": "Panel", "position": [540, -960], "size": [0, 0],
                "children": [
                    {"name": "Frame", "position": [-480, 560], "size": [960, 1120],
                     "image": {"color": "#FFFFFF", "sprite": "Sprites/panel", "slice": 40}},
                    {"name": "Badge", "position": [-70, 630], "size": [140, 140],
                     "image": {"color": TEAL, "catchInput": False,
                               "sprite": "Sprites/button_round"}},
                    {"name": "BadgeIcon", "position": [-44, 604], "size": [88, 88],
                     "image": {"color": WHITE, "catchInput": False, "sprite": "Sprites/icon_check"}},
                    localized("AttendanceTitle", "Attendance Title", "Daily stamps", [-420, 480],
                              [840, 80], 54, DARK, bold=True),
                    localized("AttendanceBody", "Attendance Body",
                              "Come back on 7 days to open the Journey Pack.", [-400, 390],
                              [800, 140], 38, GREY_TEXT, wrap=True),
                ] + [day_marker(n) for n in range(1, 8)] + [{
                    # Wide enough for the JOURNEY pack's title in every language,
                    # which the seventh stamp puts on it.
                    "name": "ConfirmButton", "position": [-360, -370], "size": [720, 120],
                    "image": {"color": TEAL, "sprite": "Sprites/button", "slice": 28},
                    "button": {"onClick": [{"object": "Attendance", "operation": "Confirm"}]},
                    "children": [localized("ConfirmLabel", "OK", "OK", [20, 0], [680, 112], 42,
                                           WHITE, bold=True)]}]}]}


def loading_cover():
    # Shown while a cloud sync runs: it takes every press.
    return {"name": "LoadingBG", "order": 50, "position": [0, 0], "size": [1080, 1920],
            "image": {"color": [1, 1, 1, 0], "catchInput": False},
            "children": [{"name": "Loading", "position": [540, -960], "size": [0, 0],
                          "children": [{"name": "Spinner", "position": [-90, 90],
                                        "size": [180, 180],
                                        "image": {"color": [1, 1, 1, 0],
                                                  "sprite": "Sprites/spinner",
                                                  "catchInput": False}}]}]}


# The main menu's bottom row of round icon buttons, left to right: the
# cloud's sync, the saved games it holds, the leaderboard, the achievements
# and the settings (whose binding comes from the settings panel). Five of
# them across the pack cards' width, the outer ones flush with the cards.
BOTTOM_BAR = [("SyncButton", "icon_cloud", "Sync"),
              ("SavedGamesButton", "icon_saves", "SyncUI"),
              ("RankingButton", "icon_leaderboard", "Ranking"),
              ("AchievementButton", "icon_trophy", "Achievement"),
              ("SettingsButton", "icon_settings", None)]
BAR_BUTTON, BAR_TOP = 140, 1660
BAR_PITCH = (CARD_W - BAR_BUTTON) / (len(BOTTOM_BAR) - 1)


def bottom_bar_position(name):
    index = [entry[0] for entry in BOTTOM_BAR].index(name)
    return [CARD_X + round(index * BAR_PITCH), -BAR_TOP]


def bottom_bar_centre(name):
    """Where a tap on a bottom-row button lands (canvas pixels, y down)."""
    x, y = bottom_bar_position(name)
    return x + BAR_BUTTON / 2, -y + BAR_BUTTON / 2


def main_scene():
    objects = [camera(BACKDROP), audio_manager(), starfall()]
    # The logo over the word, each centred: they sway 160 units either way
    # in opposite directions and stay on the screen and apart.
    objects.append({"name": "TitleSlot1", "position": [410, -36], "size": [0, 0],
                    "children": [{"name": "Title1", "position": [-1000, 0], "size": [260, 260],
                                  "image": {"color": WHITE, "sprite": "Sprites/title_logo",
                                            "catchInput": False}}]})
    objects.append({"name": "TitleSlot2", "position": [290, -300], "size": [0, 0],
                    "children": [localized("Title2", "Game Title", "Vemo", [1000, 0],
                                           [500, 190], 140, DARK, bold=True)]})
    objects += [pack_card(i) for i in range(5)]
    settings_button, panel = gear(bottom_bar_position("SettingsButton"))
    bar = [icon_button(name, bottom_bar_position(name), icon,
                       {"object": "MainController", "operation": operation})
           for name, icon, operation in BOTTOM_BAR[:-1]] + [settings_button]
    objects.append({"name": "BottomBar", "position": [0, 0], "size": [0, 0], "children": bar})
    objects.append(rate_dialog())
    objects.append(attendance())
    objects.append(loading_cover())
    if panel:
        objects.append(panel)
    objects += back_key("Exit")
    objects.append({"name": "MainController", "size": [0, 0], "behaviours": [{
        "type": "MainController", "fields": {
            "title1": "Title1", "title2": "Title2",
            "LoadingBG": "LoadingBG", "Loading": "Loading",
            "JourneyLockBG": "JourneyLockBG", "JourneyLock": "JourneyLock",
            "joyLevel": "JoyLevel", "relaxLevel": "RelaxLevel", "happyLevel": "HappyLevel",
            "delightLevel": "DelightLevel", "journeyLevel": "JourneyLevel",
            "newJoy": "NewJoy", "newRelax": "NewRelax", "newHappy": "NewHappy",
            "newDelight": "NewDelight", "newJourney": "NewJourney",
            "rateDialog": "RateDialog"}}]})
    return {"objects": objects}


# ---- Select --------------------------------------------------------------------------

CELL, SPACING, COLUMNS = 160, 30, 5
LIST_TOP, LIST_HEIGHT = 250, 1420


def level_template():
    return {"name": "Level", "size": [CELL, CELL],
            "image": {"color": WHITE, "sprite": "Sprites/level_shadow"},
            "button": {},
            "children": [
                {"name": "Fill", "position": [0, 0], "size": [CELL, CELL],
                 "image": {"color": WHITE, "sprite": "Sprites/level_tile", "catchInput": False}},
                {"name": "Overlay", "position": [0, 0], "size": [CELL, CELL],
                 "image": {"color": [1, 1, 1, 0], "sprite": "Sprites/level_tile",
                           "catchInput": False}},
                {"name": "Number", "position": [0, -2], "size": [CELL, CELL - 30],
                 "text": {"text": "1", "color": DARK, "size": 58, "bold": True}},
                # Shown on a locked level, in its lower right corner, below the
                # digits of a two-digit number rather than over them.
                {"name": "Lock", "active": False, "position": [CELL - 58, -(CELL - 60)],
                 "size": [46, 46],
                 "image": {"color": DARK, "sprite": "Sprites/icon_lock", "catchInput": False}},
            ]}


def review_prompt():
    # Above the banner's strip at the foot of the screen.
    return {"name": "UI_Review", "order": 20, "position": [60, -1575], "size": [960, 210],
            "group": {"alpha": 0, "input": False},
            "children": [
                {"name": "ReviewFrame", "position": [0, 0], "size": [960, 210],
                 "image": {"color": "#FFFFFF", "sprite": "Sprites/panel", "slice": 40}},
                localized("ReviewTitle", "Review Title", "Pack complete!", [50, -36],
                          [520, 64], 44, DARK, bold=True, align="MiddleLeft"),
                localized("ReviewBody", "Review Body", "Enjoyed it? Tell others in the store.",
                          [50, -100], [520, 80], 30, GREY_TEXT, wrap=True, align="MiddleLeft"),
                text_button("ReviewButton", [590, -46], [320, 116], "Rate Now", "Rate now",
                            {"object": "SelectMenuController", "operation": "Review"},
                            colour=GOLD, font=40),
            ]}


def select_scene():
    objects = [camera(BACKDROP), audio_manager(), starfall()]
    settings_button, panel = gear([900, -50])
    objects.append({"name": "Header", "position": [0, 0], "size": [1080, LIST_TOP], "children": [
        icon_button("BackButton", [40, -50], "icon_back",
                    {"object": "SelectMenuController", "operation": "BackToMain"}),
        {"name": "PackName", "position": [200, -50], "size": [680, 140],
         "text": {"text": "Joy Pack", "color": DARK, "size": 62, "bold": True}},
        settings_button,
    ]})
    objects.append({
        "name": "LevelList", "position": [0, -LIST_TOP], "size": [1080, LIST_HEIGHT],
        "image": {"color": [1, 1, 1, 0]},
        "scroll": {"vertical": True, "horizontal": False, "clip": True},
        "children": [{
            "name": "Levels", "position": [80, 0], "size": [COLUMNS * CELL + (COLUMNS - 1) * SPACING,
                                                           LIST_HEIGHT],
            "grid": {"cellSize": [CELL, CELL], "spacing": [SPACING, SPACING],
                     "padding": [0, 24], "columns": COLUMNS},
            "behaviours": ["SelectLevelController"]}]})
    objects.append(review_prompt())
    if panel:
        objects.append(panel)
    objects += back_key("Main")
    objects.append({"name": "SelectMenuController", "size": [0, 0], "behaviours": [{
        "type": "SelectMenuController", "fields": {
            "UI_Review": "UI_Review", "PackName": "PackName"}}]})
    return {"objects": objects}


def write(path, data):
    path.write_text(json.dumps(data, indent=1, ensure_ascii=False) + "\n")
    print(f"wrote {path.relative_to(ROOT)}")


if __name__ == "__main__":
    write(PREFEBS / "Level.json", level_template())
    write(SCENES / "Init.json", init_scene())
    write(SCENES / "Main.json", main_scene())
    write(SCENES / "Select.json", select_scene())
