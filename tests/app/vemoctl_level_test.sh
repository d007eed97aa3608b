#!/usr/bin/env bash
# vemoctl level check on a whole collection: every level the game can open
# must be there under the name the game opens it by.
set -u
ctl="$1"
levels="$2"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
failures=0

expect() {  # expect "what" expected-exit line-the-output-must-hold -- command...
  local what="$1" want_rc="$2" want_line="$3"
  shift 4
  local out rc
  out="$("$@" 2>&1)"
  rc=$?
  if [ "$rc" != "$want_rc" ] || ! grep -qF -- "$want_line" <<<"$out"; then
    echo "FAIL: $what: exit $rc (want $want_rc), no line '$want_line' in:"
    tail -5 <<<"$out" | sed 's/^/    /'
    failures=$((failures + 1))
  fi
}

# The whole shipped collection is checked by the test ShippedLevelsMeetTheirBars;
# each error here is shown on the smallest folder that has it.
mkdir -p "$dir/Levels"
cp -r "$levels/3Happy" "$dir/Levels/3Happy"
expect "one pack folder" 0 " 0 problems" -- "$ctl" level check "$dir/Levels/3Happy"
# Exit 0 is no problems at all, the curve's bars included; the curve is printed per pack.
expect "one pack folder's curve" 0 "curve 3Happy (ten-level medians; rank)" -- \
  "$ctl" level check "$dir/Levels/3Happy"
expect "one pack folder, with a slash" 0 " 0 problems" -- "$ctl" level check "$dir/Levels/3Happy/"

mv "$dir/Levels/3Happy/17.txt" "$dir/Levels/3Happy/017.txt"
expect "a name the game never opens" 1 "017.txt: not a level file name" -- \
  "$ctl" level check "$dir/Levels/3Happy/017.txt"
expect "... leaves its level missing" 1 "3Happy: 1 of 100 levels missing (17)" -- \
  "$ctl" level check "$dir/Levels/3Happy"
mv "$dir/Levels/3Happy/017.txt" "$dir/Levels/3Happy/17.txt"

mkdir -p "$dir/beyond/3Happy"
cp "$dir/Levels/3Happy/100.txt" "$dir/beyond/3Happy/101.txt"
expect "a level beyond the pack" 1 "3Happy: level 101 is beyond the pack's 100 levels" -- \
  "$ctl" level check "$dir/beyond/3Happy"

# A collection of one level: every other pack is missing, each one told.
mkdir -p "$dir/few/1Joy"
cp "$levels/1Joy/1.txt" "$dir/few/1Joy/1.txt"
expect "a missing pack" 1 "4Delight: 100 of 100 levels missing (1, 2, 3" -- \
  "$ctl" level check "$dir/few"

# Boards that could never clear are refused, naming the file, line and field.
printf '0 0 0 1\n1 1\n3 3\n0\n' >"$dir/full.txt"
expect "a full board with no blocks" 1 'full.txt", line 4, block count: no blocks' -- \
  "$ctl" level check "$dir/full.txt"
printf '0 0 0 1\n0 0\n0 0\n0\n' >"$dir/empty.txt"
expect "a board with no cells" 1 'empty.txt", line 2, shape: no board cells' -- \
  "$ctl" level check "$dir/empty.txt"

# Bytes of the file reach the terminal escaped: an ESC sequence does not act.
printf '0 0 0 1\n1 \033[2J\n' >"$dir/esc$(printf '\007').txt"
expect "an ESC sequence in a field" 1 'esc\x07.txt", line 2, shape of (0, 1): "\x1b[2J"' -- \
  "$ctl" level check "$dir/esc$(printf '\007').txt"
if "$ctl" level check "$dir/esc$(printf '\007').txt" 2>&1 | grep -q "$(printf '[\033\007]')"; then
  echo "FAIL: control bytes of the file reached the terminal"
  failures=$((failures + 1))
fi

expect "generate into a folder that cannot be made" 1 "cannot make the folder" -- \
  "$ctl" level generate --seed 1 --threads 4 --out /dev/null/levels

# The curve: check prints it per pack (for the whole collection that is
# ShippedLevelsMeetTheirBars' run); the plot in docs/ is the one the shipped
# levels draw, byte for byte.
"$ctl" level plot "$levels" --out "$dir/curve.png"
if ! cmp -s "$dir/curve.png" "$levels/../../docs/level-curve.png"; then
  echo "FAIL: docs/level-curve.png is not the plot of the shipped levels" \
    "(vemoctl level plot content/Levels --out docs/level-curve.png)"
  failures=$((failures + 1))
fi

# The puzzle of the day passes the levels' own checks; a day that does not
# exist is refused and no file is left behind.
mkdir "$dir/daily"
expect "the puzzle of a day" 0 "2026-12-27 (Sunday):" -- \
  "$ctl" level daily 2026-12-27 --out "$dir/daily/sunday.txt"
expect "... is a sound level" 0 " 0 problems" -- "$ctl" level check "$dir/daily/sunday.txt"
expect "a day that does not exist" 2 "2027-02-29 is no date" -- \
  "$ctl" level daily 2027-02-29 --out "$dir/daily/none.txt"
expect "a file that cannot be written" 1 "cannot write" -- \
  "$ctl" level daily 2026-12-27 --out /dev/null/daily.txt
if [ -e "$dir/daily/none.txt" ]; then
  echo "FAIL: a refused date left a file"
  failures=$((failures + 1))
fi

if [ "$failures" != 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all vemoctl level checks passed"
