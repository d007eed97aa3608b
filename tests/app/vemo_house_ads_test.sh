#!/usr/bin/env bash
# The rewarded clip in the running game: the hint offer's video watched to
# its end activates a hint; closed early with its X it does not. The
# promotions follow the player's language.
set -u
vemo="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
failures=0
# Level 5: the hint button sits in the menu bar, the offer's video button in
# its panel, the clip's close button at the top right.
opening='wait 1.5\npress 966 70\nrelease\nwait 0.6\npress 540 1115\nrelease\n'
printf "${opening}wait 1\nscreenshot clip.png\nwait 15\ndump full.json\nquit\n" > "$dir/full.vemo"
printf "${opening}wait 6\npress 970 100\nrelease\nwait 15\ndump early.json\nquit\n" > "$dir/early.vemo"
for run in full early; do
  mkdir -p "$dir/$run"
  "$vemo" --headless --pack joy --level 5 --script "$dir/$run.vemo" --data-dir "$dir/$run" \
    --screenshot-dir "$dir" >"$dir/$run.out" 2>&1 || { echo "FAIL: vemo ($run)"; cat "$dir/$run.out"; failures=$((failures + 1)); }
done
# The hint's description shows (alpha 1) exactly when a hint is waiting.
alpha() {
  python3 -c '
import json, sys
def walk(n):
    if n.get("name") == "HintDescription":
        print(n["text"]["color"][3]); sys.exit(0)
    for c in n.get("children", []): walk(c)
data = json.load(open(sys.argv[1]))
for r in (data if isinstance(data, list) else data.get("objects", data.get("roots", []))): walk(r)
' "$1"
}
[ "$(alpha "$dir/full.json")" = "1.0" ] || { echo "FAIL: a clip watched to the end gave no hint"; failures=$((failures + 1)); }
[ "$(alpha "$dir/early.json")" = "0.0" ] || { echo "FAIL: a clip closed early gave a hint"; failures=$((failures + 1)); }
# The promotions speak the player's language: Russian and Japanese chosen
# in the main menu's settings, the banner at the bottom and the exit
# dialog's rectangle show the terms' texts of that language.
terms="$(dirname "$0")/../../content/i18n/terms.csv"
for pick in Japanese:1065 Russian:1325; do
  language="${pick%%:*}"
  mkdir -p "$dir/$language"
  printf 'wait 3\npress 900 1730\nrelease\nwait 0.4\npress 540 1210\nrelease\nwait 0.4\npress 540 %s\nrelease\nwait 0.3\npress 868 488\nrelease\nwait 0.4\npress 908 398\nrelease\nwait 0.4\nkey back\nwait 0.6\nscreenshot exit_%s.png\ndump exit_%s.json\nquit\n' \
    "${pick##*:}" "$language" "$language" > "$dir/$language.vemo"
  "$vemo" --headless --script "$dir/$language.vemo" --data-dir "$dir/$language" \
    --screenshot-dir "$dir" >"$dir/$language.out" 2>&1 || { echo "FAIL: vemo ($language)"; cat "$dir/$language.out"; failures=$((failures + 1)); }
  python3 - "$dir/exit_$language.json" "$terms" "$language" <<'PY' || failures=$((failures + 1))
import csv, json, sys
dump, terms, language = sys.argv[1:]
rows = list(csv.reader(open(terms, encoding="utf-8")))
column = rows[0].index(language)
wanted = {r[column] for r in rows[1:] if r[0].startswith("Promo ")}
shown = {}
def walk(n):
    if n.get("name", "").startswith("HouseBanner_") and n["name"].endswith("Text"):
        shown[n["name"]] = n["text"]["text"]
    for c in n.get("children", []): walk(c)
data = json.load(open(dump))
for r in (data if isinstance(data, list) else data.get("objects", data.get("roots", []))): walk(r)
# The bottom banner and the exit dialog's rectangle.
if len(shown) != 2 or not all(t in wanted for t in shown.values()):
    print(f"FAIL: promotions in {language}: {shown}")
    sys.exit(1)
PY
done
[ "$failures" = 0 ] && echo "house ads checks passed"
exit "$failures"
