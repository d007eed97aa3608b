#!/usr/bin/env bash
# The game installs as a Linux desktop game: `cmake --install` into a fresh
# prefix puts the binaries in bin/, the content under share/vemo/, the
# .desktop entry, the hicolor icons, the AppStream metainfo (which
# appstreamcli must pass) and vemoctl's man page in place; the installed game
# runs from there, with its content from the prefix, to the main menu.
set -u
build="$1"
app_id="$2"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
prefix="$dir/prefix"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >"$dir/install.log" 2>&1 \
  || { cat "$dir/install.log"; echo "FAIL: cmake --install"; exit 1; }
for f in bin/vemo bin/vemoctl share/vemo/content/scenes/Main.json \
         share/vemo/content/Levels/5Journey/200.txt \
         "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml" \
         share/man/man1/vemoctl.1; do
  [ -e "$prefix/$f" ] || fail "not installed: $f"
done
for size in 16 24 32 48 64 128 256 512; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  [ -s "$icon" ] || { fail "no ${size}px icon"; continue; }
  # A PNG of that size: the width and height of its header.
  dims="$(od -An -tu1 -j16 -N8 "$icon" | awk '{print $3*256+$4 "x" $7*256+$8}')"
  [ "$dims" = "${size}x${size}" ] || fail "the ${size}px icon is $dims"
done
grep -q "^Icon=$app_id$" "$prefix/share/applications/$app_id.desktop" || fail "the entry's icon"
grep -q "^Exec=vemo$" "$prefix/share/applications/$app_id.desktop" || fail "the entry's command"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/$app_id.metainfo.xml" \
  >"$dir/validate.log" 2>&1 || { cat "$dir/validate.log"; fail "appstreamcli validate"; }
if command -v man >/dev/null; then
  man -l "$prefix/share/man/man1/vemoctl.1" 2>/dev/null | grep -q "maintenance tool" \
    || fail "the man page does not read"
fi

# Started from elsewhere, the installed game reads the prefix's content.
printf 'expect-scene Init\nwait 2.5\nexpect-scene Main\nquit\n' >"$dir/run.vemo"
(cd "$dir" && "$prefix/bin/vemo" --headless --script "$dir/run.vemo" --data-dir "$dir/data") \
  >"$dir/run.log" 2>&1 || { cat "$dir/run.log"; fail "the installed game"; }
grep -q "^vemo: content from $prefix/share/vemo/content$" "$dir/run.log" \
  || { cat "$dir/run.log"; fail "the installed game did not read the prefix's content"; }
"$prefix/bin/vemoctl" prefs get FirstLaunch --data-dir "$dir/data" >/dev/null \
  || fail "the installed vemoctl"
[ "$failures" = 0 ] && echo "install checks passed"
exit "$failures"
