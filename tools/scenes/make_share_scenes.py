#!/usr/bin/env python3
"""Puts the share action into the clear menu of the play menu
(content/Prefebs/PlayMenu.json): a round share button at the right of the
"Level complete!" title that hands the cleared board's picture and the store
link to the system's sharer (MenuController.ShareClear). Run again, it
replaces the button.

Run from anywhere; tools/scenes/make_scenes.py runs it in its place.
"""
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[2]
PLAY_MENU = ROOT / "content" / "Prefebs" / "PlayMenu.json"

TEAL = "#3DB6A5"
WHITE = [1, 1, 1, 1]
NAME = "ClearShareButton"


def share_button():
    size, pad = 100, 18
    return {"name": NAME, "position": [330, 190], "size": [size, size],
            "image": {"color": TEAL, "sprite": "Sprites/button_round"},
            "button": {"onClick": [{"object": "MenuController", "operation": "ShareClear"}]},
            "children": [{"name": NAME + "Icon", "position": [pad, -pad],
                          "size": [size - 2 * pad, size - 2 * pad],
                          "image": {"color": WHITE, "sprite": "Sprites/icon_share",
                                    "catchInput": False}}]}


def main():
    menu = json.loads(PLAY_MENU.read_text())
    clear = next(c for c in menu["children"] if c.get("name") == "ClearMenu")
    clear["children"] = [c for c in clear["children"] if c.get("name") != NAME]
    clear["children"].append(share_button())
    PLAY_MENU.write_text(json.dumps(menu, indent=1, ensure_ascii=False) + "\n")
    print(f"wrote {PLAY_MENU.relative_to(ROOT)}")


if __name__ == "__main__":
    main()
