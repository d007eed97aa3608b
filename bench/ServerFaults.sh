#!/usr/bin/env bash
# bench/ServerFaults.sh BUILD [PLAYERS [NAME]]: every fault run of
# bench/ServerScale.sh, each in the middle of a load of PLAYERS simulated
# players (default 2000), and the acknowledged against found saved-game
# writes of each:
#   kill -9 of the one SQLite node (started again 1 s later; the players
#   retry against it), a full SQLite disk for 2 s (root), kill -9 of one of
#   three PostgreSQL nodes behind nginx, a PostgreSQL restart under one node
#   and under three behind nginx.
# NAME runs one of them only (kill9-sqlite, full-disk, kill9-pg, kill9-nginx,
# pg-restart, pg-restart-nginx). A run whose tool is missing (nginx,
# PostgreSQL, root) is skipped and said so. A player tries a request 20 times
# (some 8 to 15 s in all) before giving it up. Exit status 1 when any run lost an
# acknowledged write or failed; 77 when the one run asked for was skipped.
build="$1"; players="${2:-2000}"; only="${3:-}"
here="$(cd "$(dirname "$0")" && pwd)"
failed=0; skipped=0
run() {
  local key="$1" name="$2"; shift 2
  [ -z "$only" ] || [ "$only" = "$key" ] || return 0
  echo "== $name: ServerScale.sh $* --players $players"
  out="$(bash "$here/ServerScale.sh" "$build" --players "$players" --attempts 20 "$@" 2>&1)"
  status=$?
  echo "$out" | sed 's/^/   /'
  case "$status" in
    0) echo "== $name: $(echo "$out" | grep -o 'acknowledged saved-game writes [0-9]*, found afterwards [0-9]*')" ;;
    77) echo "== $name: skipped"; skipped=1 ;;
    *) echo "== $name: FAILED (exit status $status)"; failed=1 ;;
  esac
}
run kill9-sqlite "kill -9, SQLite, 1 node" --fault kill9
run full-disk "full disk, SQLite, 1 node" --fault full-disk
run kill9-pg "kill -9, PostgreSQL, 3 nodes, the players retrying on the next" \
  --store postgres --nodes 3 --fault kill9
run kill9-nginx "kill -9, PostgreSQL, 3 nodes behind nginx" --store postgres --nodes 3 --nginx \
  --fault kill9
run pg-restart "PostgreSQL restart, 1 node" --store postgres --fault pg-restart
run pg-restart-nginx "PostgreSQL restart, 3 nodes behind nginx" --store postgres --nodes 3 --nginx \
  --fault pg-restart
[ "$failed" = 0 ] || exit 1
[ -z "$only" ] || [ "$skipped" = 0 ] || exit 77
exit 0
