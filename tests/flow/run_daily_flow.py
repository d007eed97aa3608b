#!/usr/bin/env python3
"""Plays the puzzle of the day end to end on a fresh data folder: the clock
is pinned to a date, the player opens Daily from the main menu, plays today's
puzzle with real drags (its blocks read from `vemoctl level daily` for the
same date), comes back to the calendar from the clear menu, and the save
store must hold the day stamped and a streak of one. A second run on the next
day extends the streak to two; a third with the clock set back a day stamps
nothing.

    run_daily_flow.py VEMO VEMOCTL SOURCE_DIR WORK_DIR
"""
import datetime
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

vemo, vemoctl, source, work = sys.argv[1:5]
sys.path.insert(0, str(pathlib.Path(source) / "tools" / "scenes"))
import make_daily_scenes as daily  # noqa: E402
import make_mylevels_scenes as entries  # noqa: E402
from make_play_scripts import CELL, LEFT, LIFT, TOP  # noqa: E402

pathlib.Path(work).mkdir(parents=True, exist_ok=True)
work = pathlib.Path(tempfile.mkdtemp(prefix="run-", dir=work))
data = work / "data"
data.mkdir()
failures = []

# The main menu's Daily button, the calendar's play button and the clear
# menu's next button, canvas pixels with y downward.
DAILY = entries.main_row_centre("DailyButton")
BOTTOM = daily.GRID_TOP + 6 * (daily.CELL + daily.GAP)
PLAY = (240 + 600 / 2, BOTTOM + 300 + 140 / 2)
CLEAR_NEXT = (725, 1587)
DAY0 = datetime.date(2000, 1, 1)


def blocks(date):
    level = work / f"{date}.txt"
    subprocess.run([vemoctl, "level", "daily", date, "--out", str(level)], check=True,
                   capture_output=True)
    lines = level.read_text().splitlines()
    out = []
    for k in range(int(lines[3].strip())):
        f = lines[4 + 2 * k].split(" ")
        cells = [int(v) for v in lines[5 + 2 * k].split(" ") if v != ""]
        out.append(((int(f[6]), int(f[7])), (int(f[4]), int(f[5])), (cells[0], cells[1])))
    return out


def script(date, solve=True):
    rows = [f"clock {date}T10:00:00", "expect-scene Init", "wait 2.5", "expect-scene Main",
            "wait 0.5", f"press {DAILY[0]:.0f} {DAILY[1]:.0f}", "release", "wait 0.3",
            "expect-scene Daily", f"press {PLAY[0]:.0f} {PLAY[1]:.0f}", "release", "wait 0.3",
            "expect-scene Play", "wait 1.3"]
    for (sr, sc), (fr, fc), (cr, cc) in blocks(date):
        px, py = LEFT + CELL * (sc + cc) + CELL / 2, TOP + CELL * (sr + cr) + CELL / 2
        dx, dy = (fc - sc) * CELL, (fr - sr) * CELL + LIFT
        rows += [f"press {px:.1f} {py:.1f}", f"drag {px + 30:.1f} {py - 30:.1f}"]
        rows += [f"drag {px + dx * s / 8:.1f} {py + dy * s / 8:.1f}" for s in range(1, 9)]
        rows.append("release")
    rows += ["wait 3.5", f"press {CLEAR_NEXT[0]} {CLEAR_NEXT[1]}", "release", "wait 0.3",
             "expect-scene Daily", "quit"]
    return "\n".join(rows) + "\n"


def play(date):
    path = work / f"{date}.vemo"
    path.write_text(script(date))
    run = subprocess.run([vemo, "--headless", "--data-dir", str(data), "--script", str(path)],
                         capture_output=True, text=True, timeout=120,
                         env={**os.environ, "LANG": "C", "LC_ALL": "C"})
    if run.returncode != 0:
        sys.exit(f"vemo exited {run.returncode} on {date}\n{run.stdout}\n{run.stderr}")


def pref(key):
    got = subprocess.run([vemoctl, "prefs", "get", key, "--data-dir", str(data)],
                         capture_output=True, text=True)
    return got.stdout.strip() if got.returncode == 0 else None


def day(date):
    return str((datetime.date.fromisoformat(date) - DAY0).days)


# (date played, last day stamped, current streak, best streak)
CASES = [
    ("2026-12-27", "2026-12-27", "1", "1"),  # a Sunday, the hardest of the week
    ("2026-12-28", "2026-12-28", "2", "2"),  # the next day extends the run
    ("2026-12-27", "2026-12-28", "2", "2"),  # the clock set back stamps nothing
]
for date, last, streak, best in CASES:
    play(date)
    for key, want in [("DailyLastDay", day(last)), ("DailyStreak", streak),
                      ("DailyBestStreak", best)]:
        got = pref(key)
        if got != want:
            failures.append(f"after playing {date}: {key} is {got!r}, not {want!r}")
    if pref("ClearedJoyLevel") not in (None, "0"):
        failures.append(f"after playing {date}: the puzzle of the day moved the JOY pack")

if failures:
    sys.exit("\n".join(failures))
shutil.rmtree(work)
print("the puzzle of the day was played, stamped and counted")
