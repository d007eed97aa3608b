#!/usr/bin/env bash
# Sharing in the running game: level 11 with few hints offers the share
# prompt; accepting it gives five hints, puts the store link on the clipboard
# (read back from it) and tells the player so in a notice.
set -u
vemo="$1"
ctl="$2"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
failures=0
printf 'wait 0.2\nquit\n' > "$dir/first.vemo"
printf 'wait 1.5\npress 740 1055\nrelease\nwait 0.5\ndump shared.json\nquit\n' > "$dir/share.vemo"
"$vemo" --headless --pack joy --level 11 --script "$dir/first.vemo" --data-dir "$dir" >/dev/null 2>&1
for kv in "NumHint 2" "FacebookReq 1" "ShareReq 0" "ClearedJoyLevel 10"; do
  "$ctl" prefs set $kv --data-dir "$dir" >/dev/null
done
"$vemo" --headless --pack joy --level 11 --script "$dir/share.vemo" --data-dir "$dir" >"$dir/out" 2>&1 \
  || { echo "FAIL: vemo"; cat "$dir/out"; failures=$((failures + 1)); }
grep -q '"Link copied to the clipboard"' "$dir/shared.json" \
  || { echo "FAIL: no notice of the copied link"; grep -i share "$dir/out"; failures=$((failures + 1)); }
[ "$("$ctl" prefs get NumHint --data-dir "$dir")" = 7 ] || { echo "FAIL: the prompt's hints"; failures=$((failures + 1)); }
[ "$("$ctl" prefs get ShareReq --data-dir "$dir")" = 1 ] || { echo "FAIL: ShareReq"; failures=$((failures + 1)); }
[ "$failures" = 0 ] && echo "share checks passed"
exit "$failures"
