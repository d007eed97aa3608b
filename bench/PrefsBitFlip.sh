#!/usr/bin/env bash
# bench/PrefsBitFlip.sh build/app/vemoctl [RUNS]: damages a store saved at a
# clean exit once per run (one flipped bit at a random offset, or the file
# cut to a random length or a page boundary) and reads it back with vemoctl.
# Each entry of the saved store is then kept (read back as saved), reported
# (it differs, and the store said it was damaged) or silently changed (it
# differs and nothing was said). The last must stay 0 (the exit status says
# whether it did). Rows: the store's
# file, its backup, and the file of a store without a backup (one from
# before backups, or whose backup was lost as well).
ctl="$1"; runs="${2:-100}"
base="$(mktemp -d)"; trap 'rm -rf "$base"' EXIT
good="$base/good"; mkdir "$good"
for k in NumJoyLevel CurrentJoyLevel ClearedJoyLevel NumHint HintGetCount Sound Effect Skin; do
  "$ctl" prefs set "$k" $((RANDOM % 150 + 1)) --data-dir "$good" 2>/dev/null
done
"$ctl" prefs set ClearedLevel 196 --data-dir "$good"; "$ctl" prefs set FirstLaunch 1 --data-dir "$good"
"$ctl" prefs set PlayedTime 3600000 --string --data-dir "$good"
"$ctl" prefs list --data-dir "$good" | grep ' = ' | grep -v '(absent)' >"$base/expected"
entries=$(wc -l <"$base/expected")

# damage FILE MODE SEED: one flipped bit or one cut of the file.
damage() {
  python3 - "$1" "$2" "$3" <<'PY'
import os, sys, random
path, mode, seed = sys.argv[1], sys.argv[2], int(sys.argv[3])
r = random.Random(seed); b = bytearray(open(path, 'rb').read())
if mode == 'flip':
    bit = r.randrange(len(b) * 8); b[bit // 8] ^= 1 << (bit % 8)
else:  # every fourth run a page boundary, the others any length
    pages = len(b) // 4096
    size = r.randrange(pages) * 4096 if seed % 4 == 0 else r.randrange(len(b))
    b = b[:size]
open(path, 'wb').write(b)
PY
}

silently=0
printf '%-26s %-6s %5s | %8s %8s %8s | entries: %6s %8s %8s\n' \
  file damage runs kept reported silent kept reported silent
for row in "prefs.db flip" "prefs.db cut" "prefs.db-backup flip" "prefs.db-backup cut" \
           "prefs.db,no-backup flip" "prefs.db,no-backup cut"; do
  set -- $row; file="$1"; mode="$2"
  rk=0; rr=0; rs=0; ek=0; er=0; es=0
  for i in $(seq "$runs"); do
    run="$base/run"; rm -rf "$run"; mkdir "$run"; cp "$good"/prefs.db* "$run"/
    target="$file"
    if [ "$file" = "prefs.db,no-backup" ]; then target=prefs.db; rm -f "$run/prefs.db-backup"; fi
    damage "$run/$target" "$mode" "$i"
    "$ctl" prefs list --data-dir "$run" 2>"$base/err" | grep ' = ' >"$base/got"
    said=0
    grep -q -e "unreadable" -e "changed outside" -e "missing" -e "went back" "$base/err" && said=1
    differ=$(grep -vxFf "$base/got" "$base/expected" | wc -l)
    if [ "$differ" = 0 ]; then rk=$((rk + 1)); elif [ "$said" = 1 ]; then rr=$((rr + 1)); else rs=$((rs + 1)); fi
    ek=$((ek + entries - differ))
    if [ "$said" = 1 ]; then er=$((er + differ)); else es=$((es + differ)); fi
  done
  printf '%-26s %-6s %5s | %8s %8s %8s | entries: %6s %8s %8s\n' \
    "$file" "$mode" "$runs" "$rk" "$rr" "$rs" "$ek" "$er" "$es"
  silently=$((silently + es))
done
[ "$silently" = 0 ]
