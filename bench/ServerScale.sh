#!/usr/bin/env bash
# bench/ServerScale.sh BUILD [options]: vemo-server under load on this
# machine, everything on 127.0.0.1 in a temporary folder that goes with the
# run (nodes, the throw-away PostgreSQL cluster, nginx).
#
#   --store sqlite|postgres  where the nodes keep their data (default sqlite;
#                            postgres makes a cluster with initdb/pg_ctl,
#                            run as the user postgres when started as root)
#   --nodes N                vemo-server processes (default 1)
#   --nginx                  put nginx (server/nginx/vemo.conf) in front
#   --players N --threads T --time-limit S --attempts N
#                            passed to vemo-server-load (defaults 1000 32 60 8)
#   --node-threads N         each node's --threads (default 32)
#   --fault kill9|pg-restart|full-disk
#                            mid-load: kill -9 node 0 and start it
#                            again 1 s later; restart PostgreSQL; fill the
#                            SQLite disk (a small tmpfs, root only) for 2 s
#   --fault-at N             the fault comes once node 0 has answered N
#                            requests (default a third of the load's)
#   --wrk S                  instead of the load: wrk on /healthz for S s,
#                            direct to the first node and through nginx
#
# Prints the machine's load (uptime), then what vemo-server-load prints
# (requests/s, latency, CPU a request of the nodes, nginx and PostgreSQL,
# acknowledged against found writes); its exit status is the load tool's
# (0: all found, no request failed; 1: an acknowledged write is missing;
# 3: requests failed after all their attempts); 77 when a tool it needs
# (nginx, wrk, PostgreSQL, root for full-disk) is missing, saying which.
set -u
build="$(cd "$1" && pwd)"; shift
here="$(cd "$(dirname "$0")/.." && pwd)"
server="$build/server/vemo-server"; load="$build/server/vemo-server-load"
store=sqlite; nodes=1; nginx=0; players=1000; threads=32; limit=60; attempts=8
nodeThreads=32; fault=none; faultAt=0; wrkSeconds=0
while [ $# -gt 0 ]; do
  case "$1" in
    --store) store="$2"; shift 2 ;;
    --nodes) nodes="$2"; shift 2 ;;
    --nginx) nginx=1; shift ;;
    --players) players="$2"; shift 2 ;;
    --threads) threads="$2"; shift 2 ;;
    --time-limit) limit="$2"; shift 2 ;;
    --attempts) attempts="$2"; shift 2 ;;
    --node-threads) nodeThreads="$2"; shift 2 ;;
    --fault) fault="$2"; shift 2 ;;
    --fault-at) faultAt="$2"; shift 2 ;;
    --wrk) wrkSeconds="$2"; shift 2 ;;
    *) echo "ServerScale.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
skip() { echo "SKIPPED: $*"; exit 77; }
pgbin=/usr/lib/postgresql/15/bin
[ "$store" != postgres ] || [ -x "$pgbin/initdb" ] || skip "no PostgreSQL 15 in $pgbin"
[ "$nginx" = 0 ] || command -v nginx >/dev/null || skip "no nginx (apt-get install nginx-light)"
[ "$wrkSeconds" = 0 ] || command -v wrk >/dev/null || skip "no wrk (apt-get install wrk)"
if [ "$fault" = full-disk ] && [ "$(id -u)" != 0 ]; then skip "a full disk needs root (a tmpfs mount)"; fi

base="$(mktemp -d "${TMPDIR:-/tmp}/vemo-scale.XXXXXX")"
declare -a nodePids=() nodePorts=()
pgOwner=""; nginxPid=""; mounted=0
asOwner() { if [ -n "$pgOwner" ]; then runuser -u "$pgOwner" -- "$@"; else "$@"; fi; }
cleanup() {
  for pid in "${nodePids[@]}"; do kill -TERM "$pid" 2>/dev/null; done
  for pid in "${nodePids[@]}"; do wait "$pid" 2>/dev/null; done
  [ -z "$nginxPid" ] || { kill -QUIT "$nginxPid" 2>/dev/null; sleep 0.2; }
  [ ! -f "$base/pg/data/postmaster.pid" ] || asOwner "$pgbin/pg_ctl" stop -s -m fast -D "$base/pg/data" >/dev/null 2>&1
  [ "$mounted" = 0 ] || umount "$base/disk"
  rm -rf "$base"
}
trap cleanup EXIT
freePort() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# PostgreSQL: a cluster of its own, reached through a unix socket in the folder.
conninfo=""
if [ "$store" = postgres ]; then
  mkdir -p "$base/pg"
  if [ "$(id -u)" = 0 ]; then
    pgOwner=postgres; id postgres >/dev/null 2>&1 || pgOwner=nobody
    chmod 711 "$base"; chown "$pgOwner" "$base/pg"
  fi
  asOwner "$pgbin/initdb" -D "$base/pg/data" -U vemo --auth=trust >"$base/pg/initdb.log" 2>&1 ||
    { cat "$base/pg/initdb.log"; exit 1; }
  cat >>"$base/pg/data/postgresql.conf" <<EOF
listen_addresses = ''
unix_socket_directories = '$base/pg'
max_connections = 200
EOF
  asOwner "$pgbin/pg_ctl" start -w -s -D "$base/pg/data" -l "$base/pg/log" || { cat "$base/pg/log"; exit 1; }
  asOwner "$pgbin/createdb" -h "$base/pg" -U vemo vemo
  conninfo="host=$base/pg dbname=vemo user=vemo"
fi

# The SQLite folder: on a small tmpfs of its own when the disk is to fill.
data="$base/data"
if [ "$fault" = full-disk ]; then
  mkdir -p "$base/disk"
  mount -t tmpfs -o size=64m tmpfs "$base/disk" || skip "cannot mount a tmpfs"
  mounted=1; data="$base/disk/data"
fi

# Node i: port 0 the first time (it names its port), the same port again
# after a kill.
startNode() {
  local i="$1" port="${2:-0}" storeArgs
  if [ "$store" = postgres ]; then storeArgs=(--postgres "$conninfo"); else storeArgs=(--data "$data"); fi
  : >"$base/node$i.err"
  "$server" "${storeArgs[@]}" --listen "127.0.0.1:$port" --threads "$nodeThreads" \
    --rate 1e9 --burst 1e9 --trust-proxy 127.0.0.1 >>"$base/node$i.log" 2>"$base/node$i.err" &
  nodePids[$i]=$!
  for _ in $(seq 200); do
    grep -q "listening on" "$base/node$i.err" && break
    kill -0 "${nodePids[$i]}" 2>/dev/null || break
    sleep 0.05
  done
  grep -q "listening on" "$base/node$i.err" || { echo "node $i did not start:"; cat "$base/node$i.err"; exit 1; }
  nodePorts[$i]="$(sed -n 's/.*listening on .*:\([0-9]*\)$/\1/p' "$base/node$i.err" | head -1)"
}
for i in $(seq 0 $((nodes - 1))); do startNode "$i"; done

# nginx with the shipped files: vemo.conf's upstream and TLS server on our
# ports, the certificate made here, the redirect on a port of its own; and a
# plain listener that proxies, for the load on loopback.
targets=()
if [ "$nginx" = 1 ]; then
  mkdir -p "$base/nginx/logs"
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 \
    -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 \
    -keyout "$base/nginx/key.pem" -out "$base/nginx/cert.pem" >/dev/null 2>&1
  plain=$(freePort); tls=$(freePort); redirect=$(freePort)
  upstream=""
  for i in $(seq 0 $((nodes - 1))); do
    upstream+="    server 127.0.0.1:${nodePorts[$i]} max_fails=1 fail_timeout=3s;\n"
  done
  # The three example nodes become ours; the listeners and paths move into
  # the folder.
  sed -e '/server 127.0.0.1:842[2-9]/d' \
      -e "s|    server 127.0.0.1:8421.*|$upstream|" \
      -e "s|listen 80;|listen 127.0.0.1:$redirect;|" -e '/listen \[::\]/d' \
      -e "s|listen 443 ssl http2;|listen 127.0.0.1:$tls ssl http2;|" \
      -e "s|/etc/ssl/vemo/|$base/nginx/|" \
      -e "s|include /etc/nginx/vemo-proxy.conf;|include $here/server/nginx/vemo-proxy.conf;|" \
      "$here/server/nginx/vemo.conf" >"$base/nginx/vemo.conf"
  cat >"$base/nginx/nginx.conf" <<EOF
worker_processes 2;
pid $base/nginx/nginx.pid;
error_log $base/nginx/logs/error.log warn;
events { worker_connections 1024; }
http {
    access_log off;
    client_body_temp_path $base/nginx/body;
    proxy_temp_path $base/nginx/proxy;
    include $base/nginx/vemo.conf;
    server {
        listen 127.0.0.1:$plain;
        include $here/server/nginx/vemo-proxy.conf;
    }
}
EOF
  nginx -p "$base/nginx" -e "$base/nginx/logs/error.log" -c "$base/nginx/nginx.conf" ||
    { cat "$base/nginx/logs/error.log"; exit 1; }
  for _ in $(seq 100); do [ -s "$base/nginx/nginx.pid" ] && break; sleep 0.05; done
  nginxPid="$(cat "$base/nginx/nginx.pid")"
  targets=(--target "127.0.0.1:$plain")
  # TLS as a player meets it: the certificate checked, the redirect followed.
  code=$(curl -s -o /dev/null -w '%{http_code}' --cacert "$base/nginx/cert.pem" "https://127.0.0.1:$tls/healthz")
  hop=$(curl -s -o /dev/null -w '%{http_code} %{redirect_url}' "http://127.0.0.1:$redirect/healthz")
  echo "nginx: https /healthz $code; http answers $hop"
  [ "$code" = 200 ] || { echo "nginx does not serve HTTPS"; exit 1; }
else
  for i in $(seq 0 $((nodes - 1))); do targets+=(--target "127.0.0.1:${nodePorts[$i]}"); done
fi

echo "machine: $(uptime)"
echo "store $store, nodes $nodes, nginx $nginx, fault $fault"
if [ "$wrkSeconds" != 0 ]; then
  echo "wrk direct to one node:"
  wrk -t4 -c64 -d"${wrkSeconds}s" --latency "http://127.0.0.1:${nodePorts[0]}/healthz" | sed 's/^/  /'
  if [ "$nginx" = 1 ]; then
    echo "wrk through nginx:"
    wrk -t4 -c64 -d"${wrkSeconds}s" --latency "http://127.0.0.1:$plain/healthz" | sed 's/^/  /'
  fi
  exit 0
fi

cpu=()
for i in $(seq 0 $((nodes - 1))); do cpu+=(--cpu "node$i=${nodePids[$i]}"); done
[ -z "$nginxPid" ] || cpu+=(--cpu "nginx=$nginxPid")
# A restarted PostgreSQL is a new process too.
if [ "$store" = postgres ] && [ "$fault" != pg-restart ]; then
  cpu+=(--cpu "postgres=$(head -1 "$base/pg/data/postmaster.pid")")
fi
# A node killed and started again is a new process: its CPU is not counted
# (nor, with one node, is any node's).
[ "$fault" != kill9 ] || cpu=("${cpu[@]:2}")

"$load" "${targets[@]}" --players "$players" --threads "$threads" --time-limit "$limit" \
  --attempts "$attempts" "${cpu[@]}" &
loadPid=$!
served() { cat "$base/node0.log" 2>/dev/null | wc -l; }
if [ "$fault" != none ]; then
  [ "$faultAt" != 0 ] || faultAt=$((players * 16 / 3 / nodes))
  while [ "$(served)" -lt "$faultAt" ] && kill -0 "$loadPid" 2>/dev/null; do sleep 0.02; done
  if ! kill -0 "$loadPid" 2>/dev/null; then
    echo "the load ended before node 0 had answered $faultAt requests: no fault made"; exit 1
  fi
  faultAfter="$(served) requests"
  case "$fault" in
    kill9)
      kill -KILL "${nodePids[0]}"; wait "${nodePids[0]}" 2>/dev/null
      echo "fault: node 0 killed (SIGKILL) after ${faultAfter}"
      sleep 1; startNode 0 "${nodePorts[0]}"; echo "fault: node 0 started again 1 s later" ;;
    pg-restart)
      asOwner "$pgbin/pg_ctl" restart -w -s -m fast -D "$base/pg/data" -l "$base/pg/log"
      echo "fault: PostgreSQL restarted after ${faultAfter}" ;;
    full-disk)
      dd if=/dev/zero of="$base/disk/filler" bs=1M >/dev/null 2>&1
      echo "fault: the disk is full after ${faultAfter} ($(df -h --output=avail "$base/disk" | tail -1) left)"
      sleep 2
      n503=$(cat "$base"/node*.log | grep -c '"status":503')
      rm -f "$base/disk/filler"; echo "fault: space back after 2 s; answers 503 so far: $n503" ;;
    *) echo "unknown fault $fault" >&2 ;;
  esac
fi
wait "$loadPid"; status=$?
if [ "$store" = sqlite ]; then
  integrity="$(sqlite3 "$data/vemo-server.db" 'PRAGMA integrity_check')"
  echo "sqlite integrity_check: $integrity"
  [ "$integrity" = ok ] || status=1
fi
if [ "$fault" = full-disk ]; then
  echo "answers 503 (store unavailable) during the run: $(cat "$base"/node*.log | grep -c '"status":503')"
  # A disk that never refused a write tested nothing.
  [ "$n503" -gt 0 ] || { echo "no write was refused while the disk was full"; status=1; }
fi
exit "$status"
