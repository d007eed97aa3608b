#!/bin/sh
# Start-up and exit of a headless run, warm (the second and later runs on the
# same data folder), from the process's own system calls: start is execve,
# the first frame has been drawn when the script's one line "quit" reports,
# exit is from that line to the process's end. Beside it, the whole-process
# time of a bare SDL program doing the same start (bench_BareStart).
#   bench/StartExit.sh build/app/vemo/vemo build/bench/bench_BareStart [vemo options]
# (RUNS=N in the environment for another number of runs than 9.)
# Targets: first frame under 50 ms, exit under 10 ms. Needs strace.
set -eu
VEMO=${1:?usage: StartExit.sh path/to/vemo path/to/bench_BareStart [vemo options]}
BARE=${2:?usage: StartExit.sh path/to/vemo path/to/bench_BareStart [vemo options]}
shift 2
RUNS=${RUNS:-9}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
echo quit > "$WORK/quit.vemo"
median() { sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
"$VEMO" --headless --data-dir "$WORK/data" --script "$WORK/quit.vemo" "$@" 2>/dev/null  # warm-up
i=0
while [ $i -lt "$RUNS" ]; do
    strace -f --seccomp-bpf -s 256 -ttt -e trace=execve,write,exit_group -o "$WORK/trace" \
        "$VEMO" --headless --data-dir "$WORK/data" --script "$WORK/quit.vemo" "$@" 2>/dev/null
    awk '/execve/ && !s {s=$2} /script ran/ && !r {r=$2} /exited with/ {e=$2}
         END {printf "%.2f %.2f %.2f\n", (r-s)*1000, (e-r)*1000, (e-s)*1000}' "$WORK/trace" \
        >> "$WORK/vemo"
    s=$(date +%s.%N); "$BARE"; e=$(date +%s.%N)
    echo "$s $e" | awk '{printf "%.2f\n", ($2-$1)*1000}' >> "$WORK/bare"
    i=$((i + 1))
done
echo "vemo, median of $RUNS: start to first frame $(cut -d' ' -f1 "$WORK/vemo" | median) ms," \
     "exit $(cut -d' ' -f2 "$WORK/vemo" | median) ms, whole $(cut -d' ' -f3 "$WORK/vemo" | median) ms"
echo "bare SDL program, median of $RUNS: whole $(median < "$WORK/bare") ms"
