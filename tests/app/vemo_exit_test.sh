#!/usr/bin/env bash
# How the game ends when it cannot go on or is told to stop, run as CI or a
# player's shell would run it: a stop signal stores progress and exits with
# 128 + the signal, a failure exits non-zero with its reason, never 0.
#   vemo_exit_test.sh <vemo> <vemoctl>
set -u
vemo="$1"
ctl="$2"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  sed 's/^/    output: /' "$dir/out" 2>/dev/null
  failures=$((failures + 1))
}

# Waits (at most 60 s) until file $1 holds a line matching $2.
wait_for_line() {
  local i
  for i in $(seq 1 600); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "FAIL: no \"$2\" in $1 after 60 s"
  failures=$((failures + 1))
}

# Starts the game in the background on data folder $1, waits until it has
# opened its store (its signal handling is in place by then), then sends $2.
signal_after_start() {
  local data="$1" sig="$2"
  shift 2
  "$vemo" "$@" --data-dir "$data" >"$dir/out" 2>&1 &
  local pid=$! i
  for i in $(seq 1 200); do
    [ -e "$data/prefs.db" ] && break
    sleep 0.05
  done
  sleep 1
  kill "-$sig" "$pid"
  # A game that ignores the signal fails here instead of hanging the test.
  for i in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "FAIL: SIG$sig ignored for 30 s"
    failures=$((failures + 1))
    kill -KILL "$pid"
  fi
  wait "$pid"
  rc=$?
}

# SIGTERM in the middle of a script: a failure that says so, never "ran through".
printf 'wait 3600\n' >"$dir/long.vemo"
signal_after_start "$dir/term" TERM --headless --script "$dir/long.vemo"
[ "$rc" = 143 ] || fail "SIGTERM during a script: exit $rc, want 143"
grep -q "line 1: stopped by signal 15" "$dir/out" || fail "SIGTERM during a script: no reason"
grep -q "ran through" "$dir/out" && fail "SIGTERM during a script reported as run through"

# SIGINT to the playing game: progress stored (the playing time of the focus
# loss, the store saved), exit 130. Any time above none shows it was stored:
# how much a second after the store opened depends on how soon the first frame
# came, which on a busy machine (or under the sanitizers) can be well after.
signal_after_start "$dir/int" INT --headless
[ "$rc" = 130 ] || fail "SIGINT while playing: exit $rc, want 130"
grep -q "stopped by SIGINT, progress stored" "$dir/out" || fail "SIGINT while playing: not said"
played="$("$ctl" prefs get PlayedTime --data-dir "$dir/int" 2>/dev/null)"
awk -v t="${played:-0}" 'BEGIN { exit !(t > 0) }' || fail "SIGINT while playing: PlayedTime '$played'"

# SIGHUP (the terminal it ran in was closed) stops it as SIGTERM does.
signal_after_start "$dir/hup" HUP --headless
[ "$rc" = 129 ] || fail "SIGHUP while playing: exit $rc, want 129"
grep -q "stopped by SIGHUP, progress stored" "$dir/out" || fail "SIGHUP while playing: not said"
played="$("$ctl" prefs get PlayedTime --data-dir "$dir/hup" 2>/dev/null)"
awk -v t="${played:-0}" 'BEGIN { exit !(t > 0) }' || fail "SIGHUP while playing: PlayedTime '$played'"

# A stop signal when the store cannot take the session's writes (files may
# grow to 2 KB here) says that, and only that.
"$vemo" --headless --scene Play --script "$dir/now.vemo" --data-dir "$dir/termfull" >/dev/null 2>&1
bash -c 'trap "" XFSZ; ulimit -f 2; exec "$@"' full "$vemo" --headless --data-dir "$dir/termfull" \
  >"$dir/out" 2>&1 &
pid=$!
wait_for_line "$dir/out" "random seed"  # the store is open and the game starting
sleep 1
kill -TERM "$pid"
wait "$pid"
rc=$?
[ "$rc" = 143 ] || fail "SIGTERM with writes that fail: exit $rc, want 143"
grep -q "could not all be saved" "$dir/out" || fail "SIGTERM with writes that fail: not said"
grep -q "progress stored" "$dir/out" && fail "SIGTERM with writes that fail: said progress stored"

# One game per data folder: while one plays, a second start on the same
# folder (windowed or scripted) says so and exits 1, touching nothing; once
# the first has ended (even by kill -9) the folder is free again.
"$vemo" --headless --data-dir "$dir/one" >"$dir/first.out" 2>&1 &
first=$!
wait_for_line "$dir/first.out" "random seed"
printf 'wait 0.1\nquit\n' >"$dir/second.vemo"
for how in "--windowed 300x500" "--headless --script $dir/second.vemo"; do
  # shellcheck disable=SC2086
  timeout 60 "$vemo" $how --data-dir "$dir/one" >"$dir/out" 2>&1
  rc=$?
  [ "$rc" = 1 ] || fail "a second game ($how): exit $rc, want 1"
  grep -q "already running on the data folder .*(process $first)" "$dir/out" ||
    fail "a second game ($how): not said"
done
# Only the first game started (the log has one start-up line).
[ "$(grep -c "random seed" "$dir/one/vemo.log")" = 1 ] || fail "a second game started"
kill -KILL "$first"
wait "$first" 2>/dev/null
"$vemo" --headless --script "$dir/second.vemo" --data-dir "$dir/one" >"$dir/out" 2>&1 ||
  fail "the folder is not free after the first game was killed"

# A normal quit still exits 0.
printf 'wait 0.1\nquit\n' >"$dir/quit.vemo"
"$vemo" --headless --script "$dir/quit.vemo" --data-dir "$dir/quit" >"$dir/out" 2>&1
rc=$?
[ "$rc" = 0 ] || fail "a script that quits: exit $rc, want 0"

# No store can be made (a full disk before the first save; files may not
# grow past 2 KB here): the game runs, tells the player, and exits 1 at the end.
bash -c 'trap "" XFSZ; ulimit -f 2; exec "$@"' full "$vemo" --headless --script "$dir/quit.vemo" \
  --data-dir "$dir/nostore" >"$dir/out" 2>&1
rc=$?
[ "$rc" = 1 ] || fail "no store: exit $rc, want 1"
grep -q "no save store" "$dir/out" || fail "no store: not said"
grep -q "nothing of this session was saved" "$dir/out" || fail "no store: exit not explained"
# The empty file that attempt left is no damage: the next start begins quietly.
"$vemo" --headless --script "$dir/quit.vemo" --data-dir "$dir/nostore" >"$dir/out" 2>&1
rc=$?
[ "$rc" = 0 ] || fail "after no store: exit $rc, want 0"
grep -q "unreadable\|damaged" "$dir/out" && fail "after no store: an empty file taken for damage"

# The way out stores what it stores in one commit (the store counts its
# commits in prefs.db-commits): a warm quit straight after the first frame,
# on the title screen (whose cloud sync is still under way) and on the play
# screen, adds at most one, and the play screen's stretch is stored.
commits() { od -An -tu8 -N8 "$1/prefs.db-commits" | tr -d ' '; }
printf 'quit\n' >"$dir/now.vemo"
for scene in Init Play; do
  "$vemo" --headless --scene "$scene" --script "$dir/now.vemo" --data-dir "$dir/once-$scene" \
    >"$dir/out" 2>&1  # the first run writes the first-launch values
  before="$(commits "$dir/once-$scene")"
  played="$("$ctl" prefs get PlayedTime --data-dir "$dir/once-$scene" 2>/dev/null)"
  "$vemo" --headless --scene "$scene" --script "$dir/now.vemo" --data-dir "$dir/once-$scene" \
    >"$dir/out" 2>&1
  rc=$?
  [ "$rc" = 0 ] || fail "warm quit on $scene: exit $rc, want 0"
  after="$(commits "$dir/once-$scene")"
  [ -n "$before" ] && [ -n "$after" ] && [ $((after - before)) -le 1 ] ||
    fail "warm quit on $scene: commits $before -> $after, want at most one more"
  now="$("$ctl" prefs get PlayedTime --data-dir "$dir/once-$scene" 2>/dev/null)"
  if [ "$scene" = Play ]; then
    awk -v a="${played:-0}" -v b="${now:-0}" 'BEGIN { exit !(b > a) }' ||
      fail "warm quit on Play: PlayedTime $played -> $now, want it grown"
  fi
done

# No display for a window: say so, point at --headless, exit 1 (it once ran
# for ever drawing nothing), whether the display driver fails or SDL falls
# back by itself (or is told to) to a driver that shows nothing.
for driver in x11 "" offscreen dummy; do
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ${driver:+SDL_VIDEODRIVER=$driver} \
    timeout 60 "$vemo" --data-dir "$dir/nodisplay" >"$dir/out" 2>&1
  rc=$?
  [ "$rc" = 1 ] || fail "no display (driver '${driver}'): exit $rc, want 1"
  grep -q "no display.*--headless" "$dir/out" || fail "no display (driver '$driver'): no word of --headless"
done

# Scripts that are no regular file are refused at once.
for script in "$dir" /dev/zero; do
  timeout 60 "$vemo" --headless --script "$script" --data-dir "$dir/bad" >"$dir/out" 2>&1
  rc=$?
  [ "$rc" = 1 ] || fail "--script $script: exit $rc, want 1"
  grep -q "cannot read script $script" "$dir/out" || fail "--script $script: no reason"
done

# A screenshot on a full disk (files may grow to 2 KB here) fails the script
# and leaves no short PNG under its name.
printf 'wait 0.1\nscreenshot shot.png\n' >"$dir/shot.vemo"
mkdir -p "$dir/shots"
bash -c 'trap "" XFSZ; ulimit -f 2; exec "$@"' full "$vemo" --headless --scene Demo \
  --script "$dir/shot.vemo" --data-dir "$dir/full" --screenshot-dir "$dir/shots" >"$dir/out" 2>&1
rc=$?
[ "$rc" = 1 ] || fail "screenshot on a full disk: exit $rc, want 1"
grep -q "line 2: screenshot: cannot write" "$dir/out" || fail "screenshot on a full disk: no reason"
[ -e "$dir/shots/shot.png" ] && fail "screenshot on a full disk left $(stat -c %s "$dir/shots/shot.png") bytes"
ls -A "$dir/shots" | grep -q '^\.tmp-' && fail "screenshot on a full disk left its temporary file"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "all exit checks passed"
