#!/usr/bin/env bash
# The rewarded clip in the running game: the hint offer's video watched to
# its end activates a hint; closed early with its X it does not.
set -u
vemo="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
failures=0
# Level 5: the hint button sits in the menu bar, the offer's video button in
# its panel, the clip's close button at the top right.
opening='wait 1.5\npress 966 70\nrelease\nwait 0.6\npress 540 1115\nrelease\n'
printf "${opening}wait 1\nscreenshot clip.png\nwait 15\ndump full.json\nquit\n" > "$dir/full.vemo"
printf "${opening}wait 3\npress 970 100\nrelease\nwait 15\ndump early.json\nquit\n" > "$dir/early.vemo"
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
[ "$failures" = 0 ] && echo "house ads checks passed"
exit "$failures"
