#!/usr/bin/env bash
# vemoctl prefs on a real data folder: set, get, list, delete, and the errors.
set -u
ctl="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
failures=0

check() {  # check "what" expected-exit expected-stdout -- command...
  local what="$1" want_rc="$2" want_out="$3"
  shift 4
  local out rc
  out="$("$@" 2>"$dir/stderr")"
  rc=$?
  if [ "$rc" != "$want_rc" ] || { [ -n "$want_out" ] && [ "$out" != "$want_out" ]; }; then
    echo "FAIL: $what: exit $rc (want $want_rc), output '$out' (want '$want_out')"
    sed 's/^/    stderr: /' "$dir/stderr"
    failures=$((failures + 1))
  fi
}

check "absent key" 1 "" -- "$ctl" prefs get NumHint --data-dir "$dir"
check "set int" 0 "" -- "$ctl" prefs set NumHint 7 --data-dir "$dir"
check "get int" 0 "7" -- "$ctl" prefs get NumHint --data-dir "$dir"
check "set text" 0 "" -- "$ctl" prefs set PlayedTime 1234.5 --data-dir "$dir"
check "get text" 0 "1234.5" -- "$ctl" prefs get PlayedTime --data-dir="$dir"
check "text read as int" 1 "" -- "$ctl" prefs get PlayedTime --int --data-dir "$dir"
check "bad int" 2 "" -- "$ctl" prefs set NumHint seven --data-dir "$dir"
check "forced string" 0 "" -- "$ctl" prefs set NumHint seven --string --data-dir "$dir"
check "get string" 0 "seven" -- "$ctl" prefs get NumHint --string --data-dir "$dir"
check "int key holding text" 1 "" -- "$ctl" prefs get NumHint --data-dir "$dir"
check "set back" 0 "" -- "$ctl" prefs set NumHint 3 --data-dir "$dir"

# Nothing in the file is readable in the clear.
if sqlite3 "$dir/prefs.db" "SELECT name || value FROM prefs" | grep -q -e NumHint -e 1234; then
  echo "FAIL: a key or value is stored in the clear"
  failures=$((failures + 1))
fi
# An entry added behind the store's back is damage: the store goes back to
# its backup, keeps the changed file, and says so once.
sqlite3 "$dir/prefs.db" "INSERT INTO prefs VALUES('stray', 'x')"
"$ctl" prefs list --data-dir "$dir" 2>"$dir/stderr" | grep -qx "0 other entries not attributed to a key of the game" ||
  { echo "FAIL: the stray entry was not undone"; failures=$((failures + 1)); }
grep -q "changed outside the game); rebuilt it whole from prefs.db-backup and its journal, nothing lost; kept the damaged file as prefs.db.broken-1" "$dir/stderr" ||
  { echo "FAIL: no notice of the entry undone"; cat "$dir/stderr"; failures=$((failures + 1)); }
# Without a backup it stays, reported, and a copy is kept.
rm "$dir/prefs.db-backup"
sqlite3 "$dir/prefs.db" "INSERT INTO prefs VALUES('stray', 'x')"
list="$("$ctl" prefs list --data-dir "$dir" 2>"$dir/stderr")"
grep -q "changed outside the game; kept a copy as prefs.db.broken-2" "$dir/stderr" ||
  { echo "FAIL: no notice of the entry added behind the store's back"; cat "$dir/stderr"; failures=$((failures + 1)); }
# Found once; what the player is owed is said until the game has shown it.
"$ctl" prefs list --data-dir "$dir" 2>"$dir/stderr" >/dev/null
grep -v "still to be told" "$dir/stderr" | grep -q "changed outside" &&
  { echo "FAIL: damage found twice"; cat "$dir/stderr"; failures=$((failures + 1)); }
grep -q "damage found earlier is still to be told: entries of the save file changed outside the game" "$dir/stderr" ||
  { echo "FAIL: the owed notice is not said"; cat "$dir/stderr"; failures=$((failures + 1)); }
rm "$dir/prefs.db-notice"
echo "$list" | grep -qx "NumHint = 3" || { echo "FAIL: list lacks NumHint = 3"; failures=$((failures + 1)); }
echo "$list" | grep -qx "AttendDay = (absent)" || { echo "FAIL: list lacks absent AttendDay"; failures=$((failures + 1)); }
echo "$list" | grep -qx "1 other entry not attributed to a key of the game" ||
  { echo "FAIL: unattributed count"; echo "$list" | tail -1; failures=$((failures + 1)); }
# The 33 keys of the game before the puzzle of the day, the 4 of it and the 9 of the statistics.
[ "$(echo "$list" | grep -c ' = ')" = 46 ] || { echo "FAIL: list shows not 46 keys"; failures=$((failures + 1)); }
echo "$list" | grep -qx "DailyStreak = (absent)" || { echo "FAIL: list lacks absent DailyStreak"; failures=$((failures + 1)); }
"$ctl" prefs list --json --data-dir "$dir" | grep -q '"unattributed": 1' ||
  { echo "FAIL: json list"; failures=$((failures + 1)); }

check "delete" 0 "" -- "$ctl" prefs delete NumHint --data-dir "$dir"
check "deleted" 1 "" -- "$ctl" prefs get NumHint --data-dir "$dir"

# Errors: usage and folders that cannot be used.
check "no verb" 2 "" -- "$ctl" prefs --data-dir "$dir"
check "unknown verb" 2 "" -- "$ctl" prefs frob --data-dir "$dir"
check "no data dir" 2 "" -- "$ctl" prefs list
check "missing folder" 2 "" -- "$ctl" prefs list --data-dir "$dir/nope"
check "extra argument" 2 "" -- "$ctl" prefs get NumHint extra --data-dir "$dir"
check "both types" 2 "" -- "$ctl" prefs get NumHint --int --string --data-dir "$dir"
check "unknown command" 2 "" -- "$ctl" frob

# Values the game could never read back are refused, and nothing is stored.
check "set value" 0 "" -- "$ctl" prefs set PlayedTime 1500 --data-dir "$dir"
check "not UTF-8" 2 "" -- "$ctl" prefs set PlayedTime $'\xff\xfe' --string --data-dir "$dir"
grep -q "not UTF-8" "$dir/stderr" || { echo "FAIL: no reason for the refused value"; failures=$((failures + 1)); }
check "empty value" 2 "" -- "$ctl" prefs set PlayedTime "" --data-dir "$dir"
check "value kept" 0 "1500" -- "$ctl" prefs get PlayedTime --data-dir "$dir"

# A write that cannot be made is a failure with its reason: the store held
# by another program, then a disk with no room (a file-size limit here).
python3 - "$dir/prefs.db" <<'PY' &
import sqlite3, sys, time
db = sqlite3.connect(sys.argv[1], isolation_level=None)
db.execute("BEGIN IMMEDIATE")
open(sys.argv[1] + ".held", "w").close()
time.sleep(3)
db.execute("ROLLBACK")
PY
holder=$!
for _ in $(seq 50); do [ -f "$dir/prefs.db.held" ] && break; sleep 0.1; done
check "locked store" 1 "" -- "$ctl" prefs set NumHint 9 --data-dir "$dir"
grep -q "NumHint was not stored: database is locked" "$dir/stderr" ||
  { echo "FAIL: no reason for the locked write"; cat "$dir/stderr"; failures=$((failures + 1)); }
wait "$holder"
rm -f "$dir/prefs.db.held"
check "not stored while locked" 1 "" -- "$ctl" prefs get NumHint --data-dir "$dir"
for verb in "set NumHint 9" "delete PlayedTime"; do
  # The limit holds for every file the command writes: its messages go
  # through a pipe.
  # shellcheck disable=SC2086
  err="$(bash -c 'ulimit -f 0 && exec "$@"' _ "$ctl" prefs $verb --data-dir "$dir" 2>&1 >/dev/null)"
  rc=$?
  if [ "$rc" = 0 ] || ! echo "$err" | grep -q -e "was not stored" -e "disk I/O error" -e "disk is full"; then
    echo "FAIL: $verb on a full disk: exit $rc, stderr '$err'"
    failures=$((failures + 1))
  fi
done
check "nothing stored" 1 "" -- "$ctl" prefs get NumHint --data-dir "$dir"
check "nothing deleted" 0 "1500" -- "$ctl" prefs get PlayedTime --data-dir "$dir"

# A store that is not a database, or one cut down to nothing (which SQLite
# alone would take for a new store), is kept aside and rebuilt from its
# backup; without one, a fresh store starts.
n=3
for backup in yes no; do
  for content in random empty; do
    if [ "$content" = random ]; then head -c 5000 /dev/urandom >"$dir/prefs.db"; else : >"$dir/prefs.db"; fi
    rm -f "$dir/prefs.db-wal" "$dir/prefs.db-shm" "$dir/prefs.db-notice"
    if [ "$backup" = yes ]; then
      check "broken store ($content), backup" 0 "1500" -- "$ctl" prefs get PlayedTime --data-dir "$dir"
    else
      rm -f "$dir/prefs.db-backup"
      check "broken store ($content), no backup" 1 "" -- "$ctl" prefs get PlayedTime --data-dir "$dir"
    fi
    grep -q "prefs.db.broken-$n" "$dir/stderr" || { echo "FAIL: no set-aside notice ($content)"; failures=$((failures + 1)); }
    [ -f "$dir/prefs.db.broken-$n" ] || { echo "FAIL: broken store not kept ($content)"; failures=$((failures + 1)); }
    n=$((n + 1))
  done
done

[ "$failures" = 0 ] && echo "vemoctl prefs: all checks passed"
exit "$failures"
