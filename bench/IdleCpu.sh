#!/bin/sh
# Idle CPU of the game window: starts vemo in a window under Xvfb on a play
# screen with nothing animating (a level past the tutorials, before the hint
# button's three-minute nudge), lets it settle, then reads the process's CPU
# time over 10 seconds from /proc/<pid>/stat. Target: under 2 % of one core.
#   bench/IdleCpu.sh build/app/vemo/vemo [vemo options, e.g. --scene Demo]
set -eu
VEMO=${1:?usage: IdleCpu.sh path/to/vemo [options]}
shift
OPTIONS=${*:---pack joy --level 12}
DATA=$(mktemp -d)
trap 'rm -rf "$DATA"' EXIT
cat > "$DATA/measure.sh" <<INNER
#!/bin/sh
SDL_AUDIODRIVER=dummy "$VEMO" --windowed 540x960 --data-dir "$DATA/data" $OPTIONS &
PID=\$!
sleep 3
ticks() { awk '{print \$14 + \$15}' /proc/\$PID/stat; }
HZ=\$(getconf CLK_TCK)
A=\$(ticks); sleep 10; B=\$(ticks)
kill \$PID; wait \$PID 2>/dev/null || true
echo "idle CPU over 10 s: \$(( (B - A) * 1000 / HZ )) ms of CPU time = \$(awk "BEGIN{printf \"%.2f\", (\$B - \$A) * 100 / \$HZ / 10}") % of one core"
INNER
chmod +x "$DATA/measure.sh"
xvfb-run -a -s "-screen 0 1080x1920x24" "$DATA/measure.sh"
