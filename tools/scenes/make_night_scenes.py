#!/usr/bin/env python3
"""Gives every screen its night colours: walks every scene and template that
the generators before it wrote and puts a NightModeColor behaviour (day and
night colour) on each panel, light button, dark icon, text and camera whose
day colour is in the table below, so that night mode darkens the whole game
and not the board alone. Colours a screen sets while it runs (the board, the
level tiles, the pack buttons) are left to that screen.

The night colours keep the day's contrast the other way round: light ink on
slate panels. The test ScreenContrast measures every text against its ground
by day and by night.

Runs last (tools/scenes/make_scenes.py); run again, it changes nothing more.
"""
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
CONTENT = ROOT / "content"

INK = [0.22, 0.24, 0.3, 1]
BODY = [0.42, 0.45, 0.52, 1]
NIGHT_INK = [0.93, 0.94, 0.97, 1]
NIGHT_BODY = [0.68, 0.7, 0.76, 1]
PANEL = [0.15, 0.17, 0.22, 1]
RAISED = [0.24, 0.27, 0.34, 1]
SUNKEN = [0.3, 0.33, 0.41, 1]
GROUND = [0.08, 0.09, 0.11, 1]

# The title screen is dark by day and by night; the demo is for tests; the
# level tiles wear the colours of their place in the pack.
SKIP = {"Init.json", "Demo.json", "Level.json"}


def key(color):
    if isinstance(color, str):
        h = color.lstrip("#")
        color = [int(h[i:i + 2], 16) / 255 for i in (0, 2, 4)] + [1]
    return tuple(round(c, 3) for c in color)


WHITE = key([1, 1, 1, 1])
# (component, sprite or None for any, day colour) -> night colour
IMAGES = {
    ("Sprites/panel", WHITE): PANEL,
    ("Sprites/panel", key([1, 1, 1, 0.88])): PANEL[:3] + [0.92],
    ("Sprites/skin_card", WHITE): PANEL,
    ("Sprites/button", WHITE): RAISED,
    ("Sprites/button_round", WHITE): RAISED,
    ("Sprites/day_slot", WHITE): RAISED,
    ("Sprites/button", key("#E6E8EE")): SUNKEN,
    ("Sprites/button", key("#E9EDF5")): SUNKEN,
    ("Sprites/button_flat", key([0.93, 0.94, 0.96, 1])): SUNKEN,
    ("Sprites/day_face", key("#E8EEF8")): SUNKEN,
}
ICONS = {key(INK): NIGHT_INK, key(BODY): NIGHT_BODY}
TEXTS = {
    key(INK): NIGHT_INK,
    key(BODY): NIGHT_BODY,
    key([0.2, 0.22, 0.3, 1]): NIGHT_INK,
    key([0.5, 0.5, 0.5, 1]): [0.72, 0.74, 0.8, 1],
    key([0.55, 0.6, 0.72, 1]): [0.62, 0.67, 0.8, 1],
}
CAMERAS = {key([0.95, 0.94, 0.92, 1]): GROUND}


def night_of(o):
    if "text" in o:
        return TEXTS.get(key(o["text"].get("color", [0, 0, 0, 1]))), o["text"].get("color")
    if "image" in o:
        img = o["image"]
        sprite = img.get("sprite", "")
        day = img.get("color", [1, 1, 1, 1])
        if sprite.startswith("Sprites/icon_"):
            return ICONS.get(key(day)), day
        return IMAGES.get((sprite, key(day))), day
    if "camera" in o:
        day = o["camera"].get("background", [0, 0, 0, 1])
        return CAMERAS.get(key(day)), day
    return None, None


def as_list(color):
    if isinstance(color, str):
        return [round(c, 4) for c in key(color)]
    return color


def walk(objects):
    for o in objects:
        if not isinstance(o, dict):
            continue
        behaviours = o.get("behaviours", [])
        has = any(isinstance(b, dict) and b.get("type") == "NightModeColor" for b in behaviours)
        night, day = night_of(o)
        if night is not None and not has:
            o["behaviours"] = behaviours + [{"type": "NightModeColor", "fields": {
                "day": as_list(day), "night": night}}]
        walk(o.get("children", []))


def main():
    for folder in ["scenes", "Prefebs"]:
        for path in sorted((CONTENT / folder).glob("*.json")):
            if path.name in SKIP:
                continue
            data = json.loads(path.read_text())
            before = json.dumps(data, indent=1, ensure_ascii=False) + "\n"
            walk(data.get("objects", []) if "objects" in data else [data])
            after = json.dumps(data, indent=1, ensure_ascii=False) + "\n"
            if after != before:
                path.write_text(after)
                print(f"wrote {path.relative_to(ROOT)}")


if __name__ == "__main__":
    main()
