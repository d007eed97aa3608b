#!/usr/bin/env python3
"""Remakes the README's gallery: screenshots of the game's screens, drawn by
the headless game itself (SDL's software renderer, so every machine draws
the same pixels), 540 x 960 PNGs under docs/gallery/.

    python3 tools/gallery/make_gallery.py [BUILD_DIR]     (default: build)

Each picture is a short scripted session on a data folder of its own: a
first run sets the store up (as a new player's first launch does), the
maintenance tool then puts in the progress the picture needs, and a second
run walks to the screen and photographs it. The language of a run is the
system language of its first launch. The dice are seeded, so the same build
draws the same pictures.
"""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools" / "scenes"))
import make_flow_scripts as flow  # noqa: E402
import make_editor_scenes as editor  # noqa: E402
import make_mylevels_scenes as mine  # noqa: E402

BUILD = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build").resolve()
VEMO = BUILD / "app" / "vemo" / "vemo"
VEMOCTL = BUILD / "app" / "vemoctl"
OUT = ROOT / "docs" / "gallery"
LOCALES = {"en": "en_GB.UTF-8", "ja": "ja_JP.UTF-8", "ru": "ru_RU.UTF-8", "fr": "fr_FR.UTF-8",
           "de": "de_DE.UTF-8", "ko": "ko_KR.UTF-8"}


def run(data, script, language="en", extra=()):
    with tempfile.NamedTemporaryFile("w", suffix=".vemo", delete=False) as f:
        f.write(script)
        path = f.name
    env = {**os.environ, "LANG": LOCALES[language], "LC_ALL": LOCALES[language],
           "LANGUAGE": language}
    try:
        done = subprocess.run([str(VEMO), "--headless", "--windowed", "540x960", "--data-dir",
                               str(data), "--screenshot-dir", str(OUT), "--script", path, "--seed", "2026",
                               *extra], capture_output=True, text=True, env=env, timeout=300)
    finally:
        os.unlink(path)
    if done.returncode != 0:
        sys.exit(f"gallery: vemo failed ({done.returncode})\n{done.stderr}")


def prefs(data, **values):
    for key, value in values.items():
        subprocess.run([str(VEMOCTL), "prefs", "set", key, str(value), "--int", "--data-dir",
                        str(data)], check=True, capture_output=True)


def player(work, name, language="en", **values):
    """A data folder past its first launch, with `values` stored."""
    data = work / name
    data.mkdir()
    run(data, "expect-scene Init\nquit\n", language)
    # No automatic sign-in: the title always stands its two seconds, so the
    # main menu's title animation is at the same point in every picture.
    prefs(data, GPGDenied=1, **values)
    return data


def today():
    import datetime
    return datetime.date.today().timetuple().tm_yday


def click(point):
    return f"press {point[0]:.0f} {point[1]:.0f}\nrelease\n"


# The settings panel's language button (Prefebs/SettingsPanel.json).
LANGUAGE_BUTTON = (540, 1210)
# The main menu's saved games, ranking and achievements buttons (its bottom
# row, tools/scenes/make_menu_scenes.py) and the clear menu's share button
# (Prefebs/PlayMenu.json).
SAVED_GAMES_BUTTON = flow.menu.bottom_bar_centre("SavedGamesButton")
RANKING_BUTTON = flow.menu.bottom_bar_centre("RankingButton")
ACHIEVEMENTS_BUTTON = flow.menu.bottom_bar_centre("AchievementButton")
# The saved-game chooser's new-game entry in the second row, under one saved
# game or the word that there is none (services/ServiceScreens.cpp).
NEW_SAVED_GAME = (540, 649)
SHARE_BUTTON = (920, 1415)
# The play screen's hint button and the hint offer's video button
# (Prefebs/PlayMenu.json).
HINT_BUTTON = (966, 70)
VIDEO_BUTTON = (540, 1115)
# The close button of the services' screens (services/ServiceScreens.cpp).
SERVICES_CLOSE = (540, 1585)
# The main menu's row of entries (tools/scenes/make_mylevels_scenes.py).
DAILY_BUTTON = mine.main_row_centre("DailyButton")
STATS_BUTTON = mine.main_row_centre("StatsButton")
CREATE_BUTTON = mine.main_row_centre("CreateButton")
MY_LEVELS_BUTTON = mine.main_row_centre("MyLevelsButton")
# The first card's share button on My levels.
MY_LEVELS_SHARE = (mine.CARD_X + 20 + mine.THUMB + 30 + mine.BUTTON_W / 2,
                   mine.CARD_TOP + 104 + mine.BUTTON_H + 14 + mine.BUTTON_H / 2)


def editor_strokes():
    """A board of two rows of three, a block of 3 over the top row and two
    of 2 and 1 over the bottom one, painted as a player would."""
    def cell(r, c):
        return (editor.GRID_X + c * editor.CELL + editor.CELL / 2,
                editor.GRID_TOP + r * editor.CELL + editor.CELL / 2)

    def stroke(cells):
        (x, y), rest = cell(*cells[0]), [cell(*c) for c in cells[1:]]
        return f"press {x:.0f} {y:.0f}\n" + "".join(f"drag {a:.0f} {b:.0f}\n" for a, b in rest) + "release\n"
    top, bottom = [(3, c) for c in (3, 4, 5)], [(4, c) for c in (3, 4, 5)]
    block = (editor.SIDE_X + editor.SIDE_W / 2, 650)
    strength = {n: (editor.SIDE_X + (n - 1) * 85 + 40, 920) for n in (1, 2, 3)}
    # The strength is picked before each block is painted (it is the brush's).
    return (stroke(top) + stroke(bottom) + click(block) + stroke(top) + click(strength[2]) +
            stroke(bottom) + click(strength[1]) + stroke(bottom))


TO_MAIN = "expect-scene Init\nwait 2.2\nexpect-scene Main\nwait 1.4\n"


def main():
    if not VEMO.exists():
        sys.exit(f"gallery: no game at {VEMO}: build it first")
    OUT.mkdir(parents=True, exist_ok=True)
    settled = dict(ReviewReq=1, AttendDay=today(), LaunchDay=today(), FacebookReq=1, ShareReq=1)
    progress = dict(ClearedJoyLevel=23, CurrentJoyLevel=24, ClearedRelaxLevel=6,
                    CurrentRelaxLevel=7, ClearedHappyLevel=2, CurrentHappyLevel=3)
    with tempfile.TemporaryDirectory() as tmp:
        work = pathlib.Path(tmp)
        # The title.
        data = player(work, "title")
        run(data, "expect-scene Init\nwait 0.7\nscreenshot title.png\nquit\n")

        for language in ["en", "ja", "ru"]:
            suffix = "" if language == "en" else "_" + language
            data = player(work, "menus" + suffix, language, **settled, **progress)
            run(data, TO_MAIN + f"screenshot main{suffix}.png\n" + click(flow.pack_button(0)) +
                f"wait 0.3\nexpect-scene Select\nscreenshot select{suffix}.png\nquit\n", language)
            data = player(work, "attendance" + suffix, language, ReviewReq=1, AttendDays=3,
                          AttendDay=0, **progress)
            run(data, TO_MAIN + f"screenshot attendance{suffix}.png\nquit\n", language)

        # The play screen and its clear, by day and by night.
        for night in [0, 1]:
            suffix = "_night" if night else ""
            data = player(work, "play" + suffix, NightMode=night, Skin=1, **settled)
            script = (ROOT / "tests" / "play" / "scripts" / "joy3.vemo").read_text()
            script = script.replace("joy3_drag.png", f"play{suffix}.png")
            script = script.replace("joy3_clear.png", f"clear{suffix}.png")
            script = "\n".join(l for l in script.splitlines() if not l.startswith("dump "))
            script += "\n" + click(SHARE_BUTTON) + f"wait 0.3\nscreenshot share{suffix}.png\n"
            run(data, script + "\nquit\n", extra=["--pack", "joy", "--level", "3"])

        # The menus by night, and the services' screens by day and by night.
        data = player(work, "menus_night", NightMode=1, **settled, **progress)
        run(data, TO_MAIN + "screenshot main_night.png\n" + click(flow.pack_button(0)) +
            "wait 0.3\nexpect-scene Select\nscreenshot select_night.png\nquit\n")
        for night in [0, 1]:
            suffix = "_night" if night else ""
            data = player(work, "services" + suffix, NightMode=night, **settled, **progress)
            run(data, TO_MAIN + click(RANKING_BUTTON) +
                f"wait 0.5\nscreenshot leaderboard{suffix}.png\n" + click(SERVICES_CLOSE) + "wait 0.3\n" + click(ACHIEVEMENTS_BUTTON) +
                f"wait 0.5\nscreenshot achievements{suffix}.png\nquit\n")
        # The saved-game chooser (signing in on the way) with a save made
        # from its new-game entry, by day and by night, and in German.
        for language, night in [("en", 0), ("en", 1), ("de", 0)]:
            suffix = ("_" + language if language != "en" else "") + ("_night" if night else "")
            data = player(work, "saves" + suffix, language, NightMode=night, **settled, **progress)
            run(data, TO_MAIN + click(SAVED_GAMES_BUTTON) + "wait 0.5\n" + click(NEW_SAVED_GAME) + "wait 1.0\n" +
                click(SAVED_GAMES_BUTTON) + f"wait 0.5\nscreenshot savedgames{suffix}.png\nquit\n",
                language)
        # The hint offer's rewarded clip, part way through its board.
        data = player(work, "clip", **settled)
        run(data, "wait 1.5\n" + click(HINT_BUTTON) + "wait 0.6\n" + click(VIDEO_BUTTON) +
            "wait 2.3\nscreenshot clip.png\nquit\n", extra=["--pack", "joy", "--level", "5"])

        # The settings panel, its language panel, the skins and the exit dialog.
        # By day and by night.
        for night in [0, 1]:
            suffix = "_night" if night else ""
            data = player(work, "settings" + suffix, NightMode=night, **settled, **progress)
            run(data, TO_MAIN + click(flow.MAIN_SETTINGS) +
                f"wait 0.5\nscreenshot settings{suffix}.png\n" + click(LANGUAGE_BUTTON) +
                f"wait 0.5\nscreenshot language{suffix}.png\nquit\n")
            data = player(work, "skins" + suffix, NightMode=night, **settled, **progress)
            run(data, TO_MAIN + click(flow.MAIN_SETTINGS) + "wait 0.5\n" + click(flow.PANEL_SKINS) +
                f"wait 0.5\nexpect-scene Skin\nscreenshot skins{suffix}.png\nquit\n")
        # The puzzle of the day's calendar on a pinned date with a week's run
        # solved, in three languages by day and in English by night.
        for language, night in [("en", 0), ("ja", 0), ("ru", 0), ("en", 1)]:
            suffix = ("_" + language if language != "en" else "") + ("_night" if night else "")
            data = player(work, "daily" + suffix, language, NightMode=night, **settled,
                          DailyLastDay=9856, DailyStreak=6, DailyBestStreak=6)
            subprocess.run([str(VEMOCTL), "prefs", "set", "DailySolved",
                            "9833,9834,9835,9838,9851,9852,9853,9854,9855,9856", "--data-dir",
                            str(data)], check=True, capture_output=True)
            run(data, "clock 2026-12-27T10:00:00\n" + TO_MAIN + click(DAILY_BUTTON) +
                f"wait 0.5\nexpect-scene Daily\nscreenshot daily{suffix}.png\nquit\n", language)
        # The statistics of a player some way in, by day in three languages
        # and by night.
        for language, night in [("en", 0), ("ja", 0), ("ru", 0), ("en", 1)]:
            suffix = ("_" + language if language != "en" else "") + ("_night" if night else "")
            # The attendance card stays shut on the pinned day (27 December).
            data = player(work, "stats" + suffix, language, NightMode=night,
                          **{**settled, "AttendDay": 361, "LaunchDay": 361},
                          **progress, HintsUsed=7, HintsEarned=12, UndoCount=31,
                          FirstGameDay=9800, PlayedSecondsJoy=5025, PlayedSecondsRelax=840,
                          PlayedSecondsHappy=300, DailyLastDay=9856, DailyStreak=6,
                          DailyBestStreak=9)
            for key, text in [("PlayedTime", "7384000"), ("DailySolved", "9851,9852,9853,9854,9855,9856")]:
                subprocess.run([str(VEMOCTL), "prefs", "set", key, text, "--data-dir", str(data)],
                               check=True, capture_output=True)
            run(data, "clock 2026-12-27T10:00:00\n" + TO_MAIN + click(STATS_BUTTON) +
                f"wait 0.5\nexpect-scene Stats\nscreenshot stats{suffix}.png\nquit\n", language)
        # Locks: a tap on a locked level, and on the locked JOURNEY pack, says
        # what opens it.
        for language in ["en", "fr"]:
            suffix = "" if language == "en" else "_" + language
            data = player(work, "locks" + suffix, language, **settled, **progress)
            run(data, TO_MAIN + click(flow.pack_button(4)) +
                f"wait 0.4\nscreenshot journey_locked{suffix}.png\n" + click(flow.pack_button(0)) +
                "wait 0.5\nexpect-scene Select\n" + click(flow.level_button(27, 3 * (flow.menu.CELL + flow.menu.SPACING))) +
                f"wait 0.4\nscreenshot level_locked{suffix}.png\nquit\n", language)
        # My levels with three saved levels, its share panel, and the level
        # editor with a small level painted, by day and by night; My levels
        # with none, in Japanese.
        for night in [0, 1]:
            suffix = "_night" if night else ""
            data = player(work, "mylevels" + suffix, NightMode=night, **settled, **progress)
            (data / "levels").mkdir()
            for n, (pack, level) in enumerate([("1Joy", 5), ("3Happy", 40), ("2Relax", 60)], 1):
                shutil.copy(ROOT / "content" / "Levels" / pack / f"{level}.txt",
                            data / "levels" / f"level-{n}.txt")
            run(data, TO_MAIN + click(MY_LEVELS_BUTTON) +
                f"wait 0.5\nexpect-scene MyLevels\nscreenshot mylevels{suffix}.png\n" +
                click(MY_LEVELS_SHARE) + f"wait 0.5\nscreenshot mylevels_share{suffix}.png\nquit\n")
            data = player(work, "editor" + suffix, NightMode=night, **settled, **progress)
            run(data, TO_MAIN + click(CREATE_BUTTON) + "wait 0.5\nexpect-scene Editor\n" +
                editor_strokes() + f"wait 1.0\nscreenshot editor{suffix}.png\nquit\n")
        data = player(work, "mylevels_ja", "ja", **settled, **progress)
        run(data, TO_MAIN + click(MY_LEVELS_BUTTON) +
            "wait 0.5\nexpect-scene MyLevels\nscreenshot mylevels_empty_ja.png\nquit\n", "ja")
        data = player(work, "exit", **settled, **progress)
        run(data, TO_MAIN + "key back\nwait 0.5\nscreenshot exit.png\nquit\n")
    for stray in OUT.glob("*.json"):
        stray.unlink()
    print(f"gallery: pictures in {OUT.relative_to(ROOT)}")


if __name__ == "__main__":
    main()
