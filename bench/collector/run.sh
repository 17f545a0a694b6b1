#!/usr/bin/env bash
# Collector ingest into PostgreSQL on this machine: a durable throwaway server (scripts/pg-temp.sh
# with fsync on), then 1 and 4 citybus-collect processes taking batches of 500 events from 8
# clients. Prints events a second for each.
#   bench/collector/run.sh [BUILD_DIR]   (default build-release)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build-release}" && pwd)
work=$(mktemp -d)
chmod 755 "$work"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  "$root/scripts/pg-temp.sh" stop "$work/pg" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
database=$(PG_DURABLE=1 "$root/scripts/pg-temp.sh" start "$work/pg")
for n in 1 4; do
  ports=""
  for i in $(seq "$n"); do
    "$build/collector/citybus-collect" --listen 127.0.0.1:0 --database "$database" >"$work/c$n-$i.out" 2>/dev/null &
    pids+=($!)
    for _ in $(seq 200); do grep -q listening "$work/c$n-$i.out" && break; sleep 0.05; done
    ports+="${ports:+,}$(sed -n 's/.*127.0.0.1:\([0-9]*\).*/\1/p' "$work/c$n-$i.out")"
  done
  psql "$database" -Xqc "TRUNCATE events, installs" 2>/dev/null || true
  "$build/bench/collector/collector_load" --ports "$ports" --clients 8 --batches 40 --events 500
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  pids=()
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
