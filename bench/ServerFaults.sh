#!/usr/bin/env bash
# bench/ServerFaults.sh BUILD [PLAYERS]: every fault run of
# bench/ServerScale.sh, each in the middle of a load of PLAYERS simulated
# players (default 2000), and the acknowledged against found saved-game
# writes of each:
#   kill -9 of the one SQLite node (started again 1 s later; the players
#   retry against it), a full SQLite disk for 2 s (root), kill -9 of one of
#   three PostgreSQL nodes behind nginx, a PostgreSQL restart under one node
#   and under three behind nginx.
# A run whose tool is missing (nginx, PostgreSQL, root) is skipped and said
# so. Exit status 1 when any run lost an acknowledged write or failed.
build="$1"; players="${2:-2000}"
here="$(cd "$(dirname "$0")" && pwd)"
failed=0
run() {
  local name="$1"; shift
  echo "== $name: ServerScale.sh $* --players $players"
  out="$(bash "$here/ServerScale.sh" "$build" --players "$players" --attempts 12 "$@" 2>&1)"
  status=$?
  echo "$out" | sed 's/^/   /'
  case "$status" in
    0) echo "== $name: $(echo "$out" | grep -o 'acknowledged saved-game writes [0-9]*, found afterwards [0-9]*')" ;;
    77) echo "== $name: skipped" ;;
    *) echo "== $name: FAILED (exit status $status)"; failed=1 ;;
  esac
}
run "kill -9, SQLite, 1 node" --fault kill9
run "full disk, SQLite, 1 node" --fault full-disk
run "kill -9, PostgreSQL, 3 nodes behind nginx" --store postgres --nodes 3 --nginx --fault kill9
run "PostgreSQL restart, 1 node" --store postgres --fault pg-restart
run "PostgreSQL restart, 3 nodes behind nginx" --store postgres --nodes 3 --nginx --fault pg-restart
exit "$failed"
