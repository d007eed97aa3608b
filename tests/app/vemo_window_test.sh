#!/usr/bin/env bash
# The window reopens as the player left it: a run in a window (under Xvfb)
# writes its size to window.txt in the data folder, the next run without
# --windowed opens at that size (its picture is that big), and a broken
# file is simply not used.
set -u
vemo="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
command -v xvfb-run >/dev/null || { echo "FAIL: xvfb-run is needed (package xvfb)"; exit 1; }
printf 'wait 0.5\nscreenshot shot.png\nquit\n' >"$dir/shot.vemo"
# (Under the sanitizers: the system's D-Bus client keeps a buffer for good.)
# No session bus: left unset, D-Bus would fork a launcher from inside SDL's
# start-up, and a fork of a process with threads running can hang in the child
# (it does under the sanitizers' allocator). The game needs no bus.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/no-session-bus"
export LSAN_OPTIONS="suppressions=$(dirname "$0")/window-lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
play() {
  SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1920x1200x24" \
    "$vemo" --script "$dir/shot.vemo" --data-dir "$dir/data" --screenshot-dir "$dir" "$@" \
    >"$dir/out" 2>&1 || { cat "$dir/out"; fail "vemo $*"; }
}
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print ($1*16777216+$2*65536+$3*256+$4) "x" ($5*16777216+$6*65536+$7*256+$8)}'; }

play --windowed 600x1000
[ "$(cat "$dir/data/window.txt" 2>/dev/null)" = "$(printf 'size 600x1000\nfullscreen 0')" ] \
  || fail "window.txt after a 600x1000 window: $(cat "$dir/data/window.txt" 2>/dev/null)"
small="$(png_size "$dir/shot.png")"
play
[ "$(png_size "$dir/shot.png")" = "$small" ] || fail "reopened at $(png_size "$dir/shot.png"), not $small"
printf 'size 9x9\nfullscreen 0\n' >"$dir/data/window.txt"
play
[ "$(grep -c . "$dir/data/window.txt")" = 2 ] && grep -q '^size 540x960$' "$dir/data/window.txt" \
  || fail "a broken window.txt was used: $(cat "$dir/data/window.txt")"
[ "$failures" = 0 ] && echo "window checks passed"
exit "$failures"
