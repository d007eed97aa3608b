#!/bin/bash
# Start-up and exit of a run, warm (the second and later runs on the same
# data folder), beside a bare SDL program doing the same start
# (bench_BareStart), the two run in turn so that both see the same machine.
#   bench/StartExit.sh build/app/vemo/vemo build/bench/bench_BareStart [vemo options]
# Headless by default. WINDOW=WxH opens a window of that size instead, on the
# display in $DISPLAY, for both programs (under a virtual display:
#   WINDOW=540x960 xvfb-run -a -s "-screen 0 1080x1920x24" bench/StartExit.sh ...).
# Start is the launch; the first frame has been drawn when the game's script
# of one line "quit" reports on its error stream, or when the bare program
# says it has presented its frame (each read as it comes through a pipe);
# exit is from that line to the process's end. Each run's ratios to the bare
# program's run beside it, first frame and whole process, are printed as
# min/median/max.
# RUNS=N in the environment for another number of runs than 9. TRACE=1 times
# the game under strace instead, from its own system calls (about doubles the
# start: for finding which calls cost, not for the figures).
# Targets, warm, headless: the whole process under 2.5x the bare program's,
# the first frame under 30 ms (--scene Play: under 40 ms), exit under 10 ms;
# in a 540x960 window, the first frame under 1.2x the bare window's (Init and
# --scene Play). Pin the pair to two cores (taskset -c) on a busy machine.
set -eu
VEMO=${1:?usage: StartExit.sh path/to/vemo path/to/bench_BareStart [vemo options]}
BARE=${2:?usage: StartExit.sh path/to/vemo path/to/bench_BareStart [vemo options]}
shift 2
RUNS=${RUNS:-9}
TRACE=${TRACE:-0}
WINDOW=${WINDOW:-}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
echo quit > "$WORK/quit.vemo"
median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
spread() { sort -n | awk '{v[NR]=$1} END {printf "%s/%s/%s", v[1], v[int((NR+1)/2)], v[NR]}'; }
ms() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b - a) * 1000}'; }
if [ -n "$WINDOW" ]; then
    vemo_mode=(--windowed "$WINDOW")
    bare_mode=(--window "$WINDOW")
else
    vemo_mode=(--headless)
    bare_mode=()
fi
run_vemo() {
    "$VEMO" "${vemo_mode[@]}" --data-dir "$WORK/data" --script "$WORK/quit.vemo" "$@"
}
run_bare() {
    "$BARE" ${bare_mode[@]+"${bare_mode[@]}"}
}
# Times one run whose error stream says MARK once its first frame is drawn:
# prints "first-frame exit whole" in milliseconds.
timed() {
    local mark=$1 s r="" e line
    shift
    s=$EPOCHREALTIME
    while IFS= read -r line; do
        if [ -z "$r" ] && [[ $line == *"$mark"* ]]; then
            r=$EPOCHREALTIME
        fi
    done < <("$@" 2>&1 >/dev/null)
    wait $! 2>/dev/null || true
    e=$EPOCHREALTIME
    [ -n "$r" ] || { echo "$* never reported its first frame" >&2; return 1; }
    echo "$(ms "$s" "$r") $(ms "$r" "$e") $(ms "$s" "$e")"
}
run_vemo "$@" 2>/dev/null  # warm-up
run_bare 2>/dev/null
i=0
while [ $i -lt "$RUNS" ]; do
    if [ "$TRACE" = 1 ]; then
        strace -f --seccomp-bpf -s 256 -ttt -e trace=execve,write,exit_group -o "$WORK/trace" \
            "$VEMO" "${vemo_mode[@]}" --data-dir "$WORK/data" --script "$WORK/quit.vemo" "$@" \
            2>/dev/null
        awk '/execve/ && !s {s=$2} /script ran/ && !r {r=$2} /exited with/ {e=$2}
             END {printf "%.2f %.2f %.2f\n", (r-s)*1000, (e-r)*1000, (e-s)*1000}' "$WORK/trace" \
            >> "$WORK/vemo"
    else
        timed "script ran" run_vemo "$@" >> "$WORK/vemo"
    fi
    timed "bare frame presented" run_bare >> "$WORK/bare"
    i=$((i + 1))
done
ratio() {  # column of vemo / the same column of bare, run by run
    paste -d' ' <(cut -d' ' -f"$1" "$WORK/vemo") <(cut -d' ' -f"$1" "$WORK/bare") |
        awk '{printf "%.2f\n", $1 / $2}'
}
mode=$([ "$TRACE" = 1 ] && echo "under strace" || echo "untraced")
where=$([ -n "$WINDOW" ] && echo "a $WINDOW window" || echo "headless")
echo "vemo ($mode, $where), median of $RUNS: start to first frame" \
     "$(cut -d' ' -f1 "$WORK/vemo" | median) ms, exit $(cut -d' ' -f2 "$WORK/vemo" | median) ms," \
     "whole $(cut -d' ' -f3 "$WORK/vemo" | median) ms"
echo "bare SDL program ($where), median of $RUNS: start to first frame" \
     "$(cut -d' ' -f1 "$WORK/bare" | median) ms, whole $(cut -d' ' -f3 "$WORK/bare" | median) ms"
echo "first frame vemo / bare, paired, min/median/max: $(ratio 1 | spread)"
echo "whole vemo / bare, paired, min/median/max: $(ratio 3 | spread)"
