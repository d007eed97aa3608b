#!/bin/sh
# Idle CPU of the game window: starts vemo in a window under Xvfb on a play
# screen with nothing animating (a level past the tutorials, before the hint
# button's three-minute nudge), lets it settle, then reads the CPU time of
# all its threads over 10 seconds (nanoseconds, from /proc/<pid>/task/*/
# schedstat). Target: under 0.3 % of one core.
#   bench/IdleCpu.sh build/app/vemo/vemo [vemo options, e.g. --scene Demo]
set -eu
VEMO=${1:?usage: IdleCpu.sh path/to/vemo [options]}
shift
OPTIONS=${*:---pack joy --level 12}
DATA=$(mktemp -d)
trap 'rm -rf "$DATA"' EXIT
cat > "$DATA/measure.sh" <<INNER
#!/bin/sh
SDL_AUDIODRIVER=dummy "$VEMO" --windowed 540x960 --data-dir "$DATA/data" $OPTIONS 2>/dev/null &
PID=\$!
sleep 3
ns() { cat /proc/\$PID/task/*/schedstat | awk '{t += \$1} END {printf "%d", t}'; }
A=\$(ns); sleep 10; B=\$(ns)
THREADS=\$(ls /proc/\$PID/task | wc -l)
kill \$PID; wait \$PID 2>/dev/null || true
echo "idle CPU over 10 s: \$(awk "BEGIN{printf \"%.2f\", (\$B - \$A) / 1e6}") ms of CPU time =" \
     "\$(awk "BEGIN{printf \"%.3f\", (\$B - \$A) / 1e7 / 10}") % of one core (\$THREADS threads)"
INNER
chmod +x "$DATA/measure.sh"
xvfb-run -a -s "-screen 0 1080x1920x24" "$DATA/measure.sh"
