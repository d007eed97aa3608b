#!/usr/bin/env bash
# Two devices of one player, each a data folder and a game process of its
# own, sync through a real vemo-server on 127.0.0.1: the first signs in
# silently, the second joins with a one-time code from vemoctl link, and
# progress made on either reaches the other.
set -u
vemo="$1"
ctl="$2"
server="$3"
levels_script="$4"   # a script that clears JOY 1
dir="$(mktemp -d)"
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "${KEEP:-}" ] || rm -rf "$dir"' EXIT
failures=0
mkdir -p "$dir/a" "$dir/b" "$dir/srv"
printf 'wait 0.5\nquit\n' > "$dir/sync.vemo"
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
get() { "$ctl" prefs get "$2" --data-dir "$dir/$1" 2>/dev/null || echo absent; }
expect() {  # expect DEVICE KEY VALUE
  local got
  got="$(get "$1" "$2")"
  [ "$got" = "$3" ] || fail "device $1: $2 is $got, want $3"
}

# The server takes a free port and names it on its first line.
"$server" --data "$dir/srv" --listen 127.0.0.1:0 >"$dir/srv.log" 2>"$dir/srv.err" &
pid=$!
for _ in $(seq 200); do
  grep -q 'listening on' "$dir/srv.err" && break
  sleep 0.05
done
port="$(sed -n 's/.*listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$dir/srv.err")"
[ -n "$port" ] || { echo "FAIL: the server did not start"; cat "$dir/srv.err"; exit 1; }
url="http://127.0.0.1:$port"
play() {  # play DEVICE SCRIPT [OPTIONS]
  local m="$1" script="$2"
  shift 2
  "$vemo" --headless --data-dir "$dir/$m" --pack joy --level 1 --script "$script" "$@" \
    >"$dir/$m.out" 2>&1 || { fail "vemo on device $m"; sed 's/^/    /' "$dir/$m.out"; }
}
printf 'account-name=Sam\n' > "$dir/a/services.cfg"

# A clears JOY 1 against the server named on its command line.
play a "$levels_script" --server "$url"
# Then shows a code; B joins with it and its next start takes A's clear.
line="$("$ctl" link code --data-dir "$dir/a" --server "$url")" || fail "vemoctl link code"
code="${line##* }"
[ "${#code}" = 8 ] || fail "no code in \"$line\""
"$ctl" link use "$code" --data-dir "$dir/b" --server "$url" >/dev/null || fail "vemoctl link use"
"$ctl" link use "$code" --data-dir "$dir/b" --server "$url" >/dev/null 2>&1 && fail "a code used twice"
grep -q "^server=$url\$" "$dir/b/services.cfg" || fail "B's services.cfg does not name the server"
play b "$dir/sync.vemo"
expect b ClearedJoyLevel 1
expect b CurrentJoyLevel 2

# Progress on each device reaches the other, through the server only.
"$ctl" prefs set ClearedRelaxLevel 7 --data-dir "$dir/b" >/dev/null
"$ctl" prefs set ClearedHappyLevel 3 --data-dir "$dir/a" >/dev/null
play b "$dir/sync.vemo"
play a "$dir/sync.vemo" --server "$url"
play b "$dir/sync.vemo"
for m in a b; do
  expect $m ClearedJoyLevel 1
  expect $m ClearedRelaxLevel 7
  expect $m ClearedHappyLevel 3
done
[ -z "$(ls "$dir/a/cloud" "$dir/b/cloud" 2>/dev/null)" ] || fail "a cloud folder was written"

# The server stops cleanly and kept one account with one saved game.
kill -TERM "$pid"
wait "$pid" || fail "the server did not exit 0 on SIGTERM"
pid=""
accounts="$("$server" admin --data "$dir/srv" list)"
[ "$(echo "$accounts" | wc -l)" = 1 ] || fail "want one account, have: $accounts"
"$server" admin --data "$dir/srv" show "${accounts%% *}" | grep -q '^save SavedGame ' || fail "no saved game on the server"
grep -q '"secret\|token' "$dir/srv.log" && fail "the server's log holds a token"

[ "$failures" = 0 ] && echo "vemo server test: ok"
exit "$failures"
