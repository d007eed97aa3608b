#!/usr/bin/env bash
# bench/PrefsBitFlip.sh build/app/vemoctl [RUNS]: flips one bit at a random
# offset of a saved prefs.db per run and counts the runs that read back
# unchanged, that the store reported (set aside, damage noticed) and that
# changed values silently. The last must stay 0.
ctl="$1"; runs="${2:-100}"
base="$(mktemp -d)"; trap 'rm -rf "$base"' EXIT
good="$base/good"; mkdir "$good"
for k in NumJoyLevel CurrentJoyLevel ClearedJoyLevel NumHint HintGetCount Sound Effect Skin; do
  "$ctl" prefs set "$k" $((RANDOM % 150 + 1)) --data-dir "$good" 2>/dev/null
done
"$ctl" prefs set ClearedLevel 196 --data-dir "$good"; "$ctl" prefs set FirstLaunch 1 --data-dir "$good"
"$ctl" prefs set PlayedTime 3600000 --string --data-dir "$good"
"$ctl" prefs list --data-dir "$good" >"$base/expected"
same=0; reported=0; silent=0
size=$(stat -c %s "$good/prefs.db")
for i in $(seq "$runs"); do
  run="$base/run"; rm -rf "$run"; mkdir "$run"; cp "$good"/prefs.db* "$run"/
  python3 - "$run/prefs.db" "$size" "$i" <<'PY'
import sys, random
path, size, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
r = random.Random(seed); bit = r.randrange(size * 8)
b = bytearray(open(path, 'rb').read()); b[bit // 8] ^= 1 << (bit % 8); open(path, 'wb').write(b)
PY
  "$ctl" prefs list --data-dir "$run" >"$base/got" 2>"$base/err"
  if grep -q -e "unreadable" -e "changed outside" -e "missing" "$base/err"; then reported=$((reported + 1))
  elif cmp -s "$base/expected" "$base/got"; then same=$((same + 1))
  else silent=$((silent + 1)); fi
done
echo "runs $runs: unchanged $same, reported $reported, silently changed $silent"
