#!/usr/bin/env bash
# Sweep throughput: N missions of bench/sim/mission.script (seeds 1..N) played
#   1. one process per mission, on one core (each on a fresh data directory, as a script would),
#   2. one process for all of them (`citybus sim --runs N`), on one core,
#   3. scripts/sweep.sh over every core (GNU parallel, chunks of N / cores seeds),
# and each as missions a minute; the start-up each mission saves in the batch mode is (1 - 2) / N.
#   bench/sim/sweep.sh CITYBUS [N]   (default N: 40)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
citybus=$(readlink -f "${1:?give the citybus executable}")
n=${2:-40}
script=$root/bench/sim/mission.script
work=$(mktemp -d)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
now() { date +%s.%N; }
rate() { awk -v n="$n" -v s="$1" 'BEGIN { printf "%.1f s, %.0f missions a minute", s, n * 60 / s }'; }

start=$(now)
for seed in $(seq "$n"); do
  taskset -c 0 "$citybus" sim --seed "$seed" --scene Scene_01 --script "$script" --data-dir "$work/p$seed" >/dev/null
  rm -rf "$work/p$seed"
done
per_process=$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')
echo "one process a mission, one core:  $(rate "$per_process")"

start=$(now)
taskset -c 0 "$citybus" sim --runs "$n" --seed-from 1 --scene Scene_01 --script "$script" --data-dir "$work/batch" \
  >"$work/batch.jsonl"
batch=$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')
echo "one process (--runs), one core:   $(rate "$batch")"
awk -v a="$per_process" -v b="$batch" -v n="$n" \
  'BEGIN { printf "start-up saved a mission:         %.0f ms\n", (a - b) * 1000 / n }'

cores=$(nproc)
chunk=$(((n + cores - 1) / cores))
start=$(now)
"$root/scripts/sweep.sh" --seeds "$n" --chunk "$chunk" --scene Scene_01 --citybus "$citybus" --out "$work/sweep" \
  "$script" >/dev/null
all=$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')
echo "sweep.sh on $cores cores:            $(rate "$all") (with loading into PostgreSQL and the report)"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $cores cores"
