#!/usr/bin/env bash
# "Link a device" in the settings panel, end to end: two headless game
# processes on two data folders and a real vemo-server on 127.0.0.1. A shows
# a one-time code; B, which has progress of its own, is told plainly when a
# code is malformed or wrong, joins A's account with A's code and takes A's
# progress; the code works once; with the server gone both say it cannot be
# reached; and a game without a server says linking needs one.
set -u
vemo="$1"
ctl="$2"
server="$3"
dir="$(mktemp -d)"
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "${KEEP:-}" ] || rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
mkdir -p "$dir/a" "$dir/b" "$dir/c" "$dir/srv" "$dir/shots"
"$server" --data "$dir/srv" --listen 127.0.0.1:0 >"$dir/srv.log" 2>"$dir/srv.err" &
pid=$!
for _ in $(seq 200); do
  grep -q 'listening on' "$dir/srv.err" && break
  sleep 0.05
done
port="$(sed -n 's/.*listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$dir/srv.err")"
[ -n "$port" ] || { echo "FAIL: the server did not start"; cat "$dir/srv.err"; exit 1; }
url="http://127.0.0.1:$port"
play() {  # play DEVICE SCRIPT [OPTIONS]: the game in DEVICE's data folder
  local m="$1" script="$2"
  shift 2
  "$vemo" --headless --data-dir "$dir/$m" --script "$script" --screenshot-dir "$dir/shots" "$@" \
    >"$dir/$m.out" 2>&1 || { fail "vemo on device $m"; sed 's/^/    /' "$dir/$m.out"; }
}
field() {  # field DUMP OBJECT: the object's text, or its group's alpha
  python3 -c '
import json, sys
def walk(n):
    if n.get("name") == sys.argv[2]:
        print(n["text"]["text"] if "text" in n else n["group"]["alpha"]); sys.exit(0)
    for c in n.get("children", []): walk(c)
data = json.load(open(sys.argv[1]))
for r in (data if isinstance(data, list) else data.get("objects", data.get("roots", []))): walk(r)
print("<missing>")
' "$dir/shots/$1" "$2"
}
expect() {  # expect DUMP OBJECT TEXT
  local got
  got="$(field "$1" "$2")"
  [ "$got" = "$3" ] || fail "$1: $2 says \"$got\", want \"$3\""
}
# Canvas points of the panel (tools/scenes/make_settings_scenes.py).
open_link='expect-scene Init\nwait 2.5\nexpect-scene Main\nwait 1.2\npress 900 1730\nrelease\nwait 0.4\npress 540 1350\nrelease\nwait 0.4\n'
show_code='press 540 730\nrelease\nwait 0.5\n'
to_field='press 400 1190\nrelease\nwait 0.2\n'
join='press 800 1190\nrelease\nwait 1.5\n'
erase() { for _ in $(seq 1 "$1"); do printf 'key backspace\n'; done; }

# A, with JOY 1 cleared, syncs it to the server as it starts, then shows a code.
printf 'account-name=Ann\n' > "$dir/a/services.cfg"
"$ctl" prefs set ClearedJoyLevel 1 --data-dir "$dir/a" >/dev/null
printf "${open_link}${show_code}screenshot link_code_day.png\ndump a_code.json\nquit\n" > "$dir/a.vemo"
play a "$dir/a.vemo" --server "$url"
code="$(field a_code.json LinkCodeText | tr -d ' ')"
[ "${#code}" = 8 ] || fail "A shows no code: \"$(field a_code.json LinkCodeText)\" ($(field a_code.json LinkMessage))"

# B, at night, with a level of its own: a malformed code, a wrong one, then A's.
printf 'account-name=Bo\n' > "$dir/b/services.cfg"
"$ctl" prefs set NightMode 1 --data-dir "$dir/b" >/dev/null
"$ctl" prefs set ClearedRelaxLevel 4 --data-dir "$dir/b" >/dev/null
{
  printf "${open_link}${to_field}"
  printf 'type abc\nkey return\nwait 0.3\ndump b_short.json\n'
  printf "${to_field}"; erase 3
  printf "type zzzz2222\n${join}screenshot link_wrong_night.png\ndump b_wrong.json\n"
  printf "${to_field}"; erase 8
  # Joined, the sync brings A's clear and reloads the main menu; a notice
  # says what happened.
  printf "type %s\nkey return\nwait 1.5\nscreenshot link_joined_night.png\ndump b_joined.json\nquit\n" "$code"
} > "$dir/b.vemo"
play b "$dir/b.vemo" --server "$url"
# B's next start is A's account (the panel names it); the code is spent.
printf "${open_link}screenshot link_panel_night.png\n${to_field}type %s\n${join}dump b_again.json\nquit\n" "$code" > "$dir/b2.vemo"
play b "$dir/b2.vemo"
expect b_short.json LinkMessage "A code has 8 letters and digits."
expect b_wrong.json LinkMessage "That code is wrong, used or expired. Show a new one on the other device."
expect b_joined.json NoticeText "Linked: this device now plays with the other one's progress."
expect b_again.json PlayerNameText "Ann"
expect b_again.json LinkMessage "That code is wrong, used or expired. Show a new one on the other device."
[ "$(sed -n 2p "$dir/b/server-token")" = "$(sed -n 2p "$dir/a/server-token")" ] || fail "B did not join A's account"
for key in "ClearedJoyLevel 1" "ClearedRelaxLevel 4"; do
  got="$("$ctl" prefs get "${key% *}" --data-dir "$dir/b" 2>/dev/null)"
  [ "$got" = "${key#* }" ] || fail "B: ${key% *} is $got after joining, want ${key#* }"
done
grep -q '"path":"/v1/link"' "$dir/srv.log" || fail "B never asked the server to link"
grep -q "$code" "$dir/srv.log" && fail "the server's log holds the code"

# The server gone: both ways say it cannot be reached.
kill -TERM "$pid"; wait "$pid"; pid=""
printf "${open_link}${show_code}dump a_offline.json\n${to_field}type %s\n${join}dump b_offline.json\nquit\n" "$code" > "$dir/off.vemo"
play b "$dir/off.vemo"
expect a_offline.json LinkMessage "The game server cannot be reached. Try again when you are online."
expect b_offline.json LinkMessage "The game server cannot be reached. Try again when you are online."

# No server at all: a short dialog says so; its OK closes it.
printf "${open_link}screenshot link_no_server.png\ndump c_none.json\npress 540 1110\nrelease\nwait 0.4\ndump c_closed.json\nquit\n" > "$dir/c.vemo"
play c "$dir/c.vemo" --cloud-dir "$dir/c/cloud"
expect c_none.json LinkAbsent "1.0"
expect c_none.json LinkControls "0.0"
expect c_closed.json LinkDialog "0.0"

[ "$failures" = 0 ] && echo "vemo link test: ok"
exit "$failures"
