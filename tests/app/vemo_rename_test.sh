#!/usr/bin/env bash
# The player's name in the settings panel of the running game: shown there,
# a name the account refuses is explained and changes nothing, Escape
# cancels without opening the exit dialog, Return takes a good name, which
# is stored and becomes the player's account in the cloud folder.
set -u
vemo="$1"
ctl="$2"
dir="${3:-$(mktemp -d)}"
keep="${3:-}"
trap '[ -n "$keep" ] || rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
mkdir -p "$dir/data" "$dir/cloud" "$dir/shots"
printf 'account-name=Sam\n' > "$dir/data/services.cfg"
erase() { for _ in $(seq 1 "$1"); do printf 'key backspace\n'; done; }
{
  printf 'expect-scene Init\nwait 2.5\nexpect-scene Main\nwait 1.2\n'
  printf '# the gear, then the name row'"'"'s Change button\npress 900 1730\nrelease\nwait 0.4\n'
  printf 'screenshot rename_panel.png\npress 790 1665\nrelease\nwait 0.4\n'
  printf 'screenshot rename_dialog.png\n'
  # Escape leaves the name as it was and no exit dialog opens.
  printf 'type Zed\nkey escape\nwait 0.4\ndump rename_cancelled.json\n'
  printf 'press 790 1665\nrelease\nwait 0.4\n'
  erase 3
  # Empty is refused; so is a name over the limit.
  printf 'press 730 1180\nrelease\nwait 0.2\ndump rename_empty.json\n'
  printf 'type %s\n' "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefgh"
  printf 'press 730 1180\nrelease\nwait 0.2\nscreenshot rename_too_long.png\ndump rename_long.json\n'
  erase 40
  printf 'type Mia Rossé\nkey backspace\ntype i\nkey return\nwait 1\n'
  printf 'screenshot rename_done.png\ndump rename_done.json\nquit\n'
} > "$dir/rename.vemo"
"$vemo" --headless --data-dir "$dir/data" --cloud-dir "$dir/cloud" --script "$dir/rename.vemo" \
  --screenshot-dir "$dir/shots" >"$dir/out" 2>&1 || { fail "vemo"; cat "$dir/out"; }
field() {  # field DUMP OBJECT KEY: the text's text, or the group's alpha
  python3 -c '
import json, sys
def walk(n):
    if n.get("name") == sys.argv[2]:
        print(n["text"]["text"] if sys.argv[3] == "text" else n["group"]["alpha"]); sys.exit(0)
    for c in n.get("children", []): walk(c)
data = json.load(open(sys.argv[1]))
for r in (data if isinstance(data, list) else data.get("objects", data.get("roots", []))): walk(r)
print("<missing>")
' "$dir/shots/$1" "$2" "$3"
}
[ "$(field rename_cancelled.json PlayerNameText text)" = "Sam" ] || fail "Escape changed the name"
[ "$(field rename_cancelled.json NameDialog group)" = "0.0" ] || fail "Escape left the dialog open"
[ "$(field rename_cancelled.json ExitDialog group)" = "0.0" ] || fail "Escape in the dialog opened the exit dialog"
[ "$(field rename_empty.json NameProblem text)" = "Please type a name." ] || fail "no reason shown for an empty name"
[ "$(field rename_long.json NameProblem text)" = "That name is too long." ] || fail "no reason shown for a long name"
[ "$(field rename_long.json PlayerNameText text)" = "Sam" ] || fail "a refused name was shown"
[ "$(field rename_done.json PlayerNameText text)" = "Mia Rossi" ] || fail "the panel shows $(field rename_done.json PlayerNameText text), not the new name"
[ "$(field rename_done.json NameDialog group)" = "0.0" ] || fail "Return left the dialog open"
grep -qx 'account-name=Mia Rossi' "$dir/data/services.cfg" || { fail "the name was not stored"; cat "$dir/data/services.cfg"; }
"$ctl" cloud accounts --cloud-dir "$dir/cloud" > "$dir/accounts" 2>&1 || fail "vemoctl cloud accounts"
grep -q 'Mia Rossi' "$dir/accounts" || { fail "the cloud folder has no account \"Mia Rossi\""; cat "$dir/accounts"; }
[ "$failures" = 0 ] && echo "rename checks passed"
exit "$failures"
