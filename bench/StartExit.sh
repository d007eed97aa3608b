#!/bin/bash
# Start-up and exit of a headless run, warm (the second and later runs on the
# same data folder), beside a bare SDL program doing the same start
# (bench_BareStart), the two run in turn so that both see the same machine.
#   bench/StartExit.sh build/app/vemo/vemo build/bench/bench_BareStart [vemo options]
# Start is the launch, the first frame has been drawn when the script's one
# line "quit" reports on the game's error stream (read as it comes through a
# pipe), exit is from that line to the process's end. Each run's whole-process
# ratio to the bare program's run beside it is printed as min/median/max.
# RUNS=N in the environment for another number of runs than 9. TRACE=1 times
# the game under strace instead, from its own system calls (about doubles the
# start: for finding which calls cost, not for the figures).
# Targets: first frame under 50 ms, exit under 10 ms.
set -eu
VEMO=${1:?usage: StartExit.sh path/to/vemo path/to/bench_BareStart [vemo options]}
BARE=${2:?usage: StartExit.sh path/to/vemo path/to/bench_BareStart [vemo options]}
shift 2
RUNS=${RUNS:-9}
TRACE=${TRACE:-0}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
echo quit > "$WORK/quit.vemo"
median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
spread() { sort -n | awk '{v[NR]=$1} END {printf "%s/%s/%s", v[1], v[int((NR+1)/2)], v[NR]}'; }
ms() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b - a) * 1000}'; }
run_vemo() {
    "$VEMO" --headless --data-dir "$WORK/data" --script "$WORK/quit.vemo" "$@"
}
run_vemo "$@" 2>/dev/null  # warm-up
i=0
while [ $i -lt "$RUNS" ]; do
    if [ "$TRACE" = 1 ]; then
        strace -f --seccomp-bpf -s 256 -ttt -e trace=execve,write,exit_group -o "$WORK/trace" \
            "$VEMO" --headless --data-dir "$WORK/data" --script "$WORK/quit.vemo" "$@" 2>/dev/null
        awk '/execve/ && !s {s=$2} /script ran/ && !r {r=$2} /exited with/ {e=$2}
             END {printf "%.2f %.2f %.2f\n", (r-s)*1000, (e-r)*1000, (e-s)*1000}' "$WORK/trace" \
            >> "$WORK/vemo"
    else
        # The line's arrival is read in this shell; the game's end is when
        # its error stream closes and it has been waited for.
        s=$EPOCHREALTIME
        r=""
        while IFS= read -r line; do
            if [ -z "$r" ] && [[ $line == *"script ran"* ]]; then
                r=$EPOCHREALTIME
            fi
        done < <(run_vemo "$@" 2>&1 >/dev/null)
        wait $! 2>/dev/null || true
        e=$EPOCHREALTIME
        [ -n "$r" ] || { echo "the game never reported its script" >&2; exit 1; }
        echo "$(ms "$s" "$r") $(ms "$r" "$e") $(ms "$s" "$e")" >> "$WORK/vemo"
    fi
    s=$EPOCHREALTIME; "$BARE"; e=$EPOCHREALTIME
    ms "$s" "$e" >> "$WORK/bare"
    echo >> "$WORK/bare"
    i=$((i + 1))
done
paste -d' ' <(cut -d' ' -f3 "$WORK/vemo") "$WORK/bare" |
    awk '{printf "%.2f\n", $1 / $2}' > "$WORK/ratio"
mode=$([ "$TRACE" = 1 ] && echo "under strace" || echo "untraced")
echo "vemo ($mode), median of $RUNS: start to first frame $(cut -d' ' -f1 "$WORK/vemo" | median) ms," \
     "exit $(cut -d' ' -f2 "$WORK/vemo" | median) ms, whole $(cut -d' ' -f3 "$WORK/vemo" | median) ms"
echo "bare SDL program, median of $RUNS: whole $(median < "$WORK/bare") ms"
echo "whole vemo / bare, paired, min/median/max: $(spread < "$WORK/ratio")"
