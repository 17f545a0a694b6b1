#!/usr/bin/env bash
# scripts/sweep.sh end to end: two scripts over a few seeds through GNU parallel, loaded into a
# real PostgreSQL server, the report made, and a failure's replay command plays that failure.
#   sweep_script_test.sh CITYBUS
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
citybus=$1
work=$(mktemp -d)
chmod 755 "$work"  # the database server's user reaches its folder inside
cleanup() { "$root/scripts/pg-temp.sh" stop "$work/pg" >/dev/null 2>&1 || true; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "sweep_script_test: $*" >&2; exit 1; }
database=$("$root/scripts/pg-temp.sh" start "$work/pg")

# The fixed mission from its scene, then the empty tank from the game's start, into one database.
"$root/scripts/sweep.sh" --seeds 3 --chunk 2 --jobs 2 --name check --database "$database" --citybus "$citybus" \
  --out "$work/first" --scene Scene_01 "$root/bench/sim/mission.script"
"$root/scripts/sweep.sh" --seeds 2 --chunk 1 --jobs 2 --name check --database "$database" --citybus "$citybus" \
  --out "$work/out" --scene Splash "$root/tests/e2e/scripts/empty_tank.script"
[ "$(grep -c . "$work/first/missions.jsonl")" -eq 3 ] || fail "not three mission lines"
rows=$(psql "$database" -XAtc "SELECT outcome || ' ' || count(*) FROM mission_runs WHERE sweep = 'check' GROUP BY outcome ORDER BY outcome" | tr '\n' ',')
[ "$rows" = "complete 3,failed 2," ] || fail "the database holds $rows"
for f in report.html coins.png clock.png; do [ -s "$work/first/$f" ] || fail "no $f"; done
grep -q "empty_tank.script" "$work/out/report.html" || fail "the report lists no failure"
# The failure's replay command, as the report gives it, fails the same way.
replay=$(psql "$database" -XAtc "SELECT replay FROM mission_runs WHERE sweep = 'check' AND outcome = 'failed' AND seed = 2")
[ -n "$replay" ] || fail "no replay command"
eval "$replay" | tail -1 | grep -q "Mission failed: " || fail "the replay did not fail: $replay"
echo "sweep_script_test: ok"
