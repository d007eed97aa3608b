#!/usr/bin/env python3
"""Writes every scene and template of the game from its generator, in the
order they build on each other:

  make_play_scenes.py      Play, AutoPlay and the play menu
  make_settings_scenes.py  the settings panel, the exit dialog, Skin (and the
                           play menu's gear)
  make_menu_scenes.py      Init, Main, Select (they place the settings panel
                           and the exit dialog written before them)
  make_daily_scenes.py     Daily, and the main menu's entries to it
  make_access_scenes.py    undo and redo in the play menu, the strength marks
                           switch in the settings panel
  make_share_scenes.py     the clear menu's share button
  make_editor_scenes.py    Editor (the level editor), and the main menu's entry to it
  make_mylevels_scenes.py  MyLevels (the player's own levels), and the main
                           menu's entry to it
  make_night_scenes.py     the night colours of every screen (last: it reads
                           what all the others wrote)

Running one of them alone undoes what a later one added to the same file, so
run this instead:  python3 tools/scenes/make_scenes.py
The test ScenesMatchTheirGenerators checks that the committed files are what
this writes.
"""
import pathlib
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
ORDER = ["make_play_scenes.py", "make_settings_scenes.py", "make_menu_scenes.py",
         "make_daily_scenes.py", "make_access_scenes.py", "make_share_scenes.py",
         "make_editor_scenes.py", "make_mylevels_scenes.py", "make_night_scenes.py"]

for name in ORDER:
    subprocess.run([sys.executable, str(HERE / name)], check=True)
