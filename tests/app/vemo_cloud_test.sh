#!/usr/bin/env bash
# Two machines sharing one cloud folder, each a data folder of its own and a
# game process of its own: progress made on either reaches the other by the
# per-pack maximum, in any order, and never goes backwards; a clear is saved
# to the folder; the support tool shows and merges what is there.
set -u
vemo="$1"
ctl="$2"
levels_script="$3"   # a script that clears JOY 1
dir="$(mktemp -d)"
trap '[ -n "${KEEP:-}" ] || rm -rf "$dir"' EXIT
failures=0
cloud="$dir/cloud"
mkdir -p "$dir/a" "$dir/b" "$cloud"
printf 'wait 0.5\nquit\n' > "$dir/sync.vemo"

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
get() { "$ctl" prefs get "$2" --data-dir "$dir/$1" 2>/dev/null || echo absent; }
expect() {  # expect MACHINE KEY VALUE
  local got
  got="$(get "$1" "$2")"
  [ "$got" = "$3" ] || fail "machine $1: $2 is $got, want $3"
}
run() {  # run MACHINE SCRIPT [LEVEL]: the game's exit status
  "$vemo" --headless --data-dir "$dir/$1" --cloud-dir "$cloud" --pack joy --level "${3:-1}" \
    --script "$2" >"$dir/$1.out" 2>&1
}
failed() { fail "vemo on machine $1"; sed 's/^/    /' "$dir/$1.out"; }
play() { run "$@" || failed "$1"; }
# Both machines are the same player.
for m in a b; do printf 'account-name=Sam\n' > "$dir/$m/services.cfg"; done

# A clears JOY 1: the clear reaches the cloud folder.
play a "$levels_script"
"$ctl" cloud show --cloud-dir "$cloud" --json > "$dir/show.json" || fail "cloud show"
grep -q '"payload": "0:[0-9.]*:0:0:0:1"' "$dir/show.json" || { fail "the clear is not in the cloud"; cat "$dir/show.json"; }

# B's first launch: it signs in and takes A's clear.
play b "$dir/sync.vemo"
expect b ClearedJoyLevel 1
expect b CurrentJoyLevel 2

# Progress on each machine, then syncs in both orders.
"$ctl" prefs set ClearedRelaxLevel 7 --data-dir "$dir/b" >/dev/null
"$ctl" prefs set ClearedHappyLevel 3 --data-dir "$dir/a" >/dev/null
"$ctl" prefs set ClearedJoyLevel 4 --data-dir "$dir/b" >/dev/null
play b "$dir/sync.vemo"
play a "$dir/sync.vemo"
for m in a b; do
  expect $m ClearedJoyLevel 4
  expect $m ClearedRelaxLevel 7
done
expect a ClearedHappyLevel 3
expect a CurrentRelaxLevel 8
play b "$dir/sync.vemo"
expect b ClearedHappyLevel 3
# Nothing further changes, whoever syncs, also both at once.
# A job in the background counts nothing itself: its status is its verdict.
run a "$dir/sync.vemo" & job_a=$!
run b "$dir/sync.vemo" & job_b=$!
wait "$job_a" || failed a
wait "$job_b" || failed b
for m in a b; do
  expect $m ClearedJoyLevel 4
  expect $m ClearedRelaxLevel 7
  expect $m ClearedHappyLevel 3
done

# A third machine starts at the title screen: it signs in, syncs, and its
# main menu shows the progress; past the daily stamp card (a new machine's
# first day) the ranking and achievements buttons open
# the game's own screens with the folder's scores.
mkdir -p "$dir/c3"
printf 'account-name=Sam\n' > "$dir/c3/services.cfg"
printf 'wait 4\nexpect-scene Main\ndump main.json\npress 540 1390\nrelease\nwait 0.5\npress 540 1725\nrelease\nwait 0.5\ndump board.json\npress 540 1585\nrelease\nwait 0.3\npress 730 1725\nrelease\nwait 0.5\ndump achievements.json\nquit\n' > "$dir/title.vemo"
"$vemo" --headless --data-dir "$dir/c3" --cloud-dir "$cloud" --script "$dir/title.vemo" --screenshot-dir "$dir" >"$dir/c3.out" 2>&1 \
  || { fail "vemo from the title screen"; sed 's/^/    /' "$dir/c3.out"; }
expect c3 ClearedRelaxLevel 7
grep -q '"7  /  200"' "$dir/main.json" || fail "the main menu does not show RELAX 7 / 200"
grep -q '"Sam"' "$dir/board.json" || fail "the leaderboard does not list Sam"
grep -q '"Clear 100 levels"' "$dir/achievements.json" || fail "the achievements screen"

# Saved games from the main menu's bottom row: the chooser lists the
# folder's saves of the account, its new-game entry writes one holding the
# progress, and its close button and the back key both lead back to the
# main menu.
"$ctl" prefs set ReviewReq 1 --int --data-dir "$dir/c3" >/dev/null
cat > "$dir/saves.vemo" <<'SCRIPT'
wait 4
expect-scene Main
press 350 1730
release
wait 0.5
dump chooser.json
# New saved game: the row under the one saved game
press 540 649
release
wait 0.5
expect-scene Main
press 350 1730
release
wait 0.5
dump chooser_again.json
# Close
press 540 1585
release
wait 0.3
expect-scene Main
dump closed.json
press 350 1730
release
wait 0.5
key back
wait 0.3
expect-scene Main
dump backed.json
quit
SCRIPT
"$vemo" --headless --data-dir "$dir/c3" --cloud-dir "$cloud" --script "$dir/saves.vemo" --screenshot-dir "$dir" >"$dir/saves.out" 2>&1 \
  || { fail "vemo with the saved games"; sed 's/^/    /' "$dir/saves.out"; }
grep -q '"Select saved game"' "$dir/chooser.json" || fail "the saved games button opens no chooser"
grep -q '"name": "SavedGame_1"' "$dir/chooser.json" || fail "the chooser does not list the saved game"
grep -q '"name": "SavedGame_2"' "$dir/chooser.json" && fail "the chooser lists a second game before one was made"
grep -q '"name": "SavedGame_2"' "$dir/chooser_again.json" || fail "the new saved game is not listed"
"$ctl" cloud show --cloud-dir "$cloud" --json > "$dir/show_saves.json" || fail "cloud show after the new saved game"
grep -A8 '"save-[0-9]*"' "$dir/show_saves.json" | grep -q '"payload": "0:[0-9.]*:7:3:0:4"' \
  || { fail "no new saved game with the progress in the folder"; cat "$dir/show_saves.json"; }
for f in closed backed; do
  grep -q '"ServicesScreen"' "$dir/$f.json" && fail "$f: the chooser is still open"
done

# The support tool: accounts, and a merge into a third data folder.
"$ctl" cloud accounts --cloud-dir "$cloud" > "$dir/accounts.txt" || fail "cloud accounts"
grep -q '^sam "Sam" on 3 machine(s)' "$dir/accounts.txt" || { fail "accounts"; cat "$dir/accounts.txt"; }
mkdir -p "$dir/c"
"$ctl" cloud merge --cloud-dir "$cloud" --data-dir "$dir/c" --account Sam > "$dir/merge.txt" || fail "cloud merge"
expect c ClearedRelaxLevel 7
expect c CurrentRelaxLevel 8
"$ctl" cloud merge --cloud-dir "$cloud" --data-dir "$dir/c" --account Sam | grep -q "nothing changed" || fail "second merge changed something"
"$ctl" cloud merge --cloud-dir "$cloud" --data-dir "$dir/c" --account Nobody >/dev/null 2>&1
[ $? = 1 ] || fail "merge of an absent account must exit 1"
"$ctl" cloud show --cloud-dir "$dir/missing" >/dev/null 2>&1
[ $? = 2 ] || fail "show of a missing folder must exit 2"

# A cloud folder that cannot be used: the game goes on, signed out, nothing lost.
printf 'x' > "$dir/not-a-folder"
"$vemo" --headless --data-dir "$dir/a" --cloud-dir "$dir/not-a-folder" --pack joy --level 1 \
  --script "$dir/sync.vemo" >"$dir/bad.out" 2>&1 || fail "vemo with an unusable cloud folder"
grep -q "not signed in" "$dir/bad.out" || { fail "no word about the cloud folder"; cat "$dir/bad.out"; }
expect a ClearedRelaxLevel 7

# A relative --cloud-dir is taken from the current folder, like every path
# option; services.cfg's cloud-dir= line is taken from the data folder.
mkdir -p "$dir/here"
(cd "$dir/here" && "$vemo" --headless --data-dir data --cloud-dir shared --pack joy --level 1 \
  --script "$dir/sync.vemo" >"$dir/here.out" 2>&1) || fail "vemo with a relative --cloud-dir"
[ -d "$dir/here/shared/accounts" ] || fail "relative --cloud-dir: no cloud folder in the current folder"
[ -e "$dir/here/data/shared" ] && fail "relative --cloud-dir: resolved inside the data folder"
printf 'cloud-dir=synced\n' > "$dir/here/data/services.cfg"
(cd "$dir/here" && "$vemo" --headless --data-dir data --pack joy --level 1 \
  --script "$dir/sync.vemo" >"$dir/here.out" 2>&1) || fail "vemo with a cloud-dir= line"
[ -d "$dir/here/data/synced/accounts" ] || fail "cloud-dir= line: not inside the data folder"

[ "$failures" = 0 ] && echo "all cloud checks passed"
exit "$failures"
