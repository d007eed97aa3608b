#!/usr/bin/env bash
# vemo --play CODE as a friend's level reaches a player: a good code opens its
# level on the play screen and clearing it moves no pack's progress; a bad
# code is told and the game goes on at the main menu.
set -u
vemo="$1"
ctl="$2"
levels="$3"
joy1_script="$4"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The first level of the joy pack, played as a code by the script that clears
# it: the shared level is on screen (the script's drags clear it), and the
# pack still stands at level 1, none cleared, the hints untouched.
code="$("$ctl" level encode "$levels/1Joy/1.txt" | tail -1)"
"$vemo" --headless --seed 1 --data-dir "$dir/good" --screenshot-dir "$dir/good" \
  --play "$code" --script "$joy1_script" >"$dir/good.log" 2>&1 || fail "vemo --play: $(tail -3 "$dir/good.log")"
grep -q '"Level complete!"' "$dir/good/joy1_clear.json" || fail "the code's level was not cleared"
for kv in "ClearedJoyLevel 0" "CurrentJoyLevel 1" "NumHint 5" "HintGetCount 0"; do
  set -- $kv
  got="$("$ctl" prefs get "$1" --data-dir "$dir/good")"
  [ "$got" = "$2" ] || fail "$1 is $got after a shared level's clear (want $2)"
done

# A cut code: the reason in the log and on screen, over the main menu.
printf 'expect-scene Main\nwait 0.5\ndump menu.json\nexpect-scene Main\nquit\n' >"$dir/menu.vemo"
"$vemo" --headless --data-dir "$dir/bad" --screenshot-dir "$dir/bad" --play "${code%?????}" \
  --script "$dir/menu.vemo" >"$dir/bad.log" 2>&1 ||
  fail "a bad code did not end at the main menu: $(tail -3 "$dir/bad.log")"
grep -q 'vemo: --play: This code is cut short' "$dir/bad.log" || fail "no reason for the bad code in the log"
grep -q '"This code is cut short: copy the whole code."' "$dir/bad/menu.json" ||
  fail "the player is not told the code is cut"

"$vemo" --headless --play "$code" --pack joy --level 1 >/dev/null 2>&1
[ $? = 2 ] || fail "--play with --pack must be refused as a usage error"

[ "$failures" = 0 ] && echo "vemo --play checks passed"
exit "$failures"
