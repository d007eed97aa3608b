#!/usr/bin/env python3
"""Writes content/scenes/Daily.json (the puzzle of the day: this month's
calendar with the solved days marked, the streaks and today's puzzle) and
content/scenes/Stats.json (the player's statistics), and adds their entries
to the main menu (content/scenes/Main.json): two buttons between the title
and the pack cards.

Runs after make_menu_scenes.py (it reads the Main it wrote) and before the
night pass; run everything with python3 tools/scenes/make_scenes.py.
"""
import json
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import make_menu_scenes as menu  # noqa: E402

ROOT = menu.ROOT
SCENES = menu.SCENES
INK, BODY, WHITE = menu.DARK, menu.GREY_TEXT, menu.WHITE

CELL, GAP = 128, 12
GRID_X = (1080 - 7 * CELL - 6 * GAP) // 2
GRID_TOP = 470


def calendar_cell(i):
    row, column = divmod(i, 7)
    return {"name": f"CalendarCell_{i}",
            "position": [GRID_X + column * (CELL + GAP), -(GRID_TOP + row * (CELL + GAP))],
            "size": [CELL, CELL],
            "image": {"color": WHITE, "sprite": "Sprites/button", "slice": 28,
                      "catchInput": False},
            "children": [
                {"name": f"CalendarMark_{i}", "position": [16, -6], "size": [CELL - 32, CELL - 32],
                 "image": {"color": [1, 1, 1, 0], "sprite": "Sprites/button_round",
                           "catchInput": False}},
                # Today's bar, under the number rather than behind it.
                {"name": f"CalendarToday_{i}", "position": [24, -(CELL - 22)],
                 "size": [CELL - 48, 10],
                 "image": {"color": [1, 1, 1, 0], "catchInput": False}},
                {"name": f"CalendarNumber_{i}", "position": [0, 0], "size": [CELL, CELL - 24],
                 "text": {"text": str(i + 1), "color": INK, "size": 44, "bold": True}},
            ]}


def weekday_head(n):
    return menu.localized(f"Weekday{n}", f"Weekday {n}", "MTWTFSS"[n - 1],
                          [GRID_X + (n - 1) * (CELL + GAP), -400], [CELL, 64], 34, BODY,
                          bold=True)


def daily_scene():
    objects = [menu.camera(menu.BACKDROP), menu.audio_manager()]
    settings_button, panel = menu.gear([900, -50])
    objects.append({"name": "Header", "position": [0, 0], "size": [1080, 250], "children": [
        menu.icon_button("BackButton", [40, -50], "icon_back",
                         {"object": "DailyController", "operation": "BackToMain"}),
        menu.localized("DailyTitle", "Daily Title", "Puzzle of the Day", [200, -50],
                       [680, 140], 56, INK, bold=True),
        settings_button,
    ]})
    objects.append(menu.localized("MonthCaption", "Month 1", "January {0}", [60, -280],
                                  [960, 100], 54, INK, bold=True))
    objects += [weekday_head(n) for n in range(1, 8)]
    objects += [calendar_cell(i) for i in range(42)]
    bottom = GRID_TOP + 6 * (CELL + GAP)
    objects.append(menu.localized("CurrentStreak", "Current Streak", "Current streak: {0}",
                                  [60, -(bottom + 20)], [960, 70], 42, INK, bold=True))
    objects.append(menu.localized("BestStreak", "Best Streak", "Best streak: {0}",
                                  [60, -(bottom + 90)], [960, 64], 38, BODY))
    objects.append(menu.localized("TodayCaption", "Daily Today", "Today: {0}",
                                  [60, -(bottom + 170)], [960, 64], 40, INK))
    objects.append(menu.localized("SolvedNote", "Daily Solved", "Solved today!",
                                  [60, -(bottom + 236)], [960, 56], 36, BODY))
    objects.append(menu.text_button("PlayTodayButton", [240, -(bottom + 300)], [600, 140],
                                    "Daily Play", "Play today's puzzle",
                                    {"object": "DailyController", "operation": "PlayToday"},
                                    font=44))
    if panel:
        objects.append(panel)
    objects += menu.back_key("Main")
    objects.append({"name": "DailyController", "size": [0, 0], "behaviours": [{
        "type": "DailyController", "fields": {
            "monthCaption": "MonthCaption", "todayCaption": "TodayCaption",
            "currentStreak": "CurrentStreak", "bestStreak": "BestStreak",
            "solvedNote": "SolvedNote"}}]})
    return {"objects": objects}


STAT_ROWS = [("Joy", "Joy Pack", "Joy Pack"), ("Relax", "Relax Pack", "Relax Pack"),
             ("Happy", "Happy Pack", "Happy Pack"), ("Delight", "Delight Pack", "Delight Pack"),
             ("Journey", "Journey Pack", "Journey Pack"),
             ("Time", "Stats Time", "Playing time"), ("HintsUsed", "Stats Hints Used", "Hints used"),
             ("HintsEarned", "Stats Hints Earned", "Hints earned"),
             ("Undos", "Stats Undos", "Moves undone"),
             ("Streak", "Stats Streak", "Daily streak"),
             ("BestStreak", "Stats Best Streak", "Best daily streak"),
             ("FirstGame", "Stats First Game", "First game")]
ROW_TOP, ROW_H = 290, 104


def stat_row(i, row):
    name, term, english = row
    top = ROW_TOP + i * ROW_H
    return {"name": f"StatRow_{name}", "position": [60, -top], "size": [960, ROW_H - 14],
            "image": {"color": WHITE, "sprite": "Sprites/button", "slice": 28,
                      "catchInput": False},
            "children": [
                menu.localized(f"StatLabel_{name}", term, english, [32, 0], [470, ROW_H - 22],
                               36, INK, bold=True, align="MiddleLeft"),
                {"name": f"StatValue_{name}", "position": [500, 0], "size": [430, ROW_H - 22],
                 "text": {"text": "0", "color": BODY, "size": 36, "align": "MiddleRight"}},
            ]}


def stats_scene():
    objects = [menu.camera(menu.BACKDROP), menu.audio_manager()]
    settings_button, panel = menu.gear([900, -50])
    objects.append({"name": "Header", "position": [0, 0], "size": [1080, 250], "children": [
        menu.icon_button("BackButton", [40, -50], "icon_back",
                         {"object": "StatsController", "operation": "BackToMain"}),
        menu.localized("StatsTitle", "Stats Title", "Statistics", [200, -50], [680, 140], 56,
                       INK, bold=True),
        settings_button,
    ]})
    objects += [stat_row(i, row) for i, row in enumerate(STAT_ROWS)]
    if panel:
        objects.append(panel)
    objects += menu.back_key("Main")
    objects.append({"name": "StatsController", "size": [0, 0],
                    "behaviours": ["StatsController"]})
    return {"objects": objects}


def main_entry(main):
    """The main menu's Daily button, between the title and the packs."""
    objects = main["objects"]
    if any(o.get("name") == "DailyButton" for o in objects):
        return
    at = next(i for i, o in enumerate(objects) if o.get("name") == "JoyButton")
    objects.insert(at, menu.text_button(
        "DailyButton", [90, -502], [440, 76], "Daily Entry", "Daily",
        {"object": "MainController", "operation": "Daily"}, font=36))
    objects.insert(at + 1, menu.text_button(
        "StatsButton", [550, -502], [440, 76], "Stats Entry", "Statistics",
        {"object": "MainController", "operation": "Statistics"}, font=36))


if __name__ == "__main__":
    menu.write(SCENES / "Daily.json", daily_scene())
    menu.write(SCENES / "Stats.json", stats_scene())
    main_path = SCENES / "Main.json"
    main = json.loads(main_path.read_text())
    main_entry(main)
    menu.write(main_path, main)
