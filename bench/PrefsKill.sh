#!/usr/bin/env bash
# bench/PrefsKill.sh build/app/vemo/vemo build/app/vemoctl [RUNS]: plays the
# first JOY level headless (tests/play/scripts/joy1.vemo) and kills the game
# with SIGKILL at a random moment of the session, once per run; then reads
# the store back. Counts the runs that were killed before the clear (nothing
# of it stored), after it (the clear whole: level 1 cleared, level 2 current,
# the hint count it earns), and the runs with a clear in part, a change of a
# value the session does not write, damage reported, or a next start that
# fails. The last four must stay 0 (the exit status says whether they did).
vemo="$1"; ctl="$2"; runs="${3:-100}"
here="$(cd "$(dirname "$0")/.." && pwd)"
script="$here/tests/play/scripts/joy1.vemo"
base="$(mktemp -d)"; trap 'rm -rf "$base"' EXIT
good="$base/good"; mkdir "$good"
printf 'quit\n' >"$base/quit.vemo"
"$vemo" --headless --script "$base/quit.vemo" --data-dir "$good" >/dev/null 2>&1
today=$((10#$(date +%j)))
for kv in Skin=1 LaunchDay=$today FacebookReq=1 ShareReq=1 NumHint=5; do
  "$ctl" prefs set "${kv%%=*}" "${kv#*=}" --int --data-dir "$good" 2>/dev/null
done
get() { "$ctl" prefs get "$1" --data-dir "$run" 2>/dev/null || echo absent; }
# The wall time of a whole session, to kill within.
start=$(date +%s%N)
"$vemo" --headless --seed 1 --data-dir "$base/timing" --pack joy --level 1 --script "$script" \
  >/dev/null 2>&1
whole=$(( ($(date +%s%N) - start) / 1000 ))
before=0; after=0; part=0; changed=0; damaged=0; restart=0
for i in $(seq "$runs"); do
  run="$base/run"; rm -rf "$run"; cp -r "$good" "$run"
  delay=$(awk -v s="$i" -v w="$whole" 'BEGIN { srand(s); printf "%.6f", rand() * w / 1e6 }')
  "$vemo" --headless --seed 1 --data-dir "$run" --pack joy --level 1 --script "$script" \
    --screenshot-dir "$base/shots" >/dev/null 2>&1 &
  pid=$!
  sleep "$delay"; kill -KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  "$ctl" prefs list --data-dir "$run" >"$base/list" 2>"$base/err"
  if grep -q -e "unreadable" -e "changed outside" -e "missing" -e "went back" "$base/err"; then
    damaged=$((damaged + 1))
  fi
  cleared=$(get ClearedJoyLevel); current=$(get CurrentJoyLevel); hints=$(get HintGetCount)
  if [ "$cleared" = 1 ] && [ "$current" = 2 ] && [ "$hints" = 1 ]; then after=$((after + 1))
  elif [ "$cleared" = 0 ] && [ "$hints" != 1 ]; then before=$((before + 1))
  else part=$((part + 1)); echo "run $i (kill at $delay s): cleared $cleared current $current hints $hints"; fi
  for kv in Skin=1 LaunchDay=$today FacebookReq=1 ShareReq=1 NumHint=5; do
    [ "$(get "${kv%%=*}")" = "${kv#*=}" ] || { changed=$((changed + 1)); echo "run $i: ${kv%%=*} changed"; break; }
  done
  "$vemo" --headless --script "$base/quit.vemo" --data-dir "$run" >/dev/null 2>&1 || restart=$((restart + 1))
done
echo "runs $runs (kill within a ${whole} us session): before the clear $before, clear whole $after," \
     "clear in part $part, other values changed $changed, damage reported $damaged," \
     "next start failed $restart"
[ $((part + changed + damaged + restart)) = 0 ]
