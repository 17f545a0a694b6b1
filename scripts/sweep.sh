#!/usr/bin/env bash
# A sweep of missions: every script with every seed, fanned out with GNU parallel over this
# machine's cores (and over more hosts with --sshlogin), each job one simulator process playing
# a chunk of seeds (`citybus sim --runs`). The mission lines are loaded into PostgreSQL and a
# report is made: plots of the coins paid and the clock per seed, and the failed missions, each
# with the command that plays it again.
#   sweep.sh [options] SCRIPT...
#     --seeds N         seeds per script (default 20), from --seed-from S (default 1)
#     --scene NAME      the scene the scripts start in (default Scene_01)
#     --chunk K         seeds a process plays (default 10)
#     --jobs J          jobs at once on each host (default: its cores)
#     --sshlogin LOGIN  also run jobs there (GNU parallel's --sshlogin, repeatable; ":" is this
#                       machine); citybus and the scripts must be at the same paths there
#     --database URL    load into this PostgreSQL database; default: a throwaway server made by
#                       scripts/pg-temp.sh in OUT/pg, stopped at the end (its data is kept)
#     --name NAME       the sweep's name in the database (default: the time it started)
#     --out DIR         where the lines, plots and report go (default: sweep-out)
#     --citybus PATH    the simulator (default: build-release/app/citybus, else build/app/citybus)
#     --load DIR        play nothing: load DIR/*.jsonl (a Slurm job array's lines, scripts/sweep.slurm)
#                       and make the report
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
seeds=20 seed_from=1 scene=Scene_01 chunk=10 jobs="" database="" out=sweep-out citybus=""
name=$(date -u +%Y%m%dT%H%M%SZ)
logins=()
load=""
scripts=()
while [ $# -gt 0 ]; do
  case $1 in
    --seeds) seeds=$2; shift 2 ;;
    --seed-from) seed_from=$2; shift 2 ;;
    --scene) scene=$2; shift 2 ;;
    --chunk) chunk=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --sshlogin) logins+=(--sshlogin "$2"); shift 2 ;;
    --database) database=$2; shift 2 ;;
    --name) name=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --citybus) citybus=$2; shift 2 ;;
    --load) load=$2; shift 2 ;;
    -*) echo "sweep.sh: no option $1" >&2; exit 2 ;;
    *) scripts+=("$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"); shift ;;
  esac
done
[ ${#scripts[@]} -gt 0 ] || [ -n "$load" ] || { echo "usage: sweep.sh [options] SCRIPT..." >&2; exit 2; }
for n in "$seeds" "$seed_from" "$chunk"; do
  case $n in '' | *[!0-9]*) echo "sweep.sh: --seeds, --seed-from and --chunk take whole numbers" >&2; exit 2 ;; esac
done
if [ -z "$citybus" ]; then
  for c in "$root/build-release/app/citybus" "$root/build/app/citybus"; do
    if [ -x "$c" ]; then citybus=$c; break; fi
  done
fi
[ -x "$citybus" ] || { echo "sweep.sh: no simulator; build it or give --citybus" >&2; exit 2; }
citybus=$(cd "$(dirname "$citybus")" && pwd)/$(basename "$citybus")
command -v parallel >/dev/null || { echo "sweep.sh: GNU parallel is missing (apt-get install parallel)" >&2; exit 2; }
mkdir -p "$out"
out=$(cd "$out" && pwd)

# The jobs: one line each, script, first seed, count.
jobfile="$out/jobs.txt"
: >"$jobfile"
for s in "${scripts[@]}"; do
  for ((first = seed_from; first < seed_from + seeds; first += chunk)); do
    n=$((seed_from + seeds - first)); [ "$n" -gt "$chunk" ] && n=$chunk
    printf '%s\t%s\t%s\n' "$s" "$first" "$n" >>"$jobfile"
  done
done
parallel_args=(--colsep '\t' --halt never --joblog "$out/joblog.txt")
[ -n "$jobs" ] && parallel_args+=(--jobs "$jobs")
if [ ${#logins[@]} -gt 0 ]; then parallel_args+=("${logins[@]}" --basefile "$here/sweep-job.sh"); fi
start=$(date +%s.%N)
if [ -n "$load" ]; then
  cat "$load"/*.jsonl >"$out/missions.jsonl"
  find "$load" -maxdepth 1 -name '*.jsonl' | sed 's/^/loaded\t/' >"$jobfile"
else
  parallel "${parallel_args[@]}" "$here/sweep-job.sh" "$citybus" {1} "$scene" {2} {3} <"$jobfile" >"$out/missions.jsonl"
fi
wall=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
missions=$(grep -c . "$out/missions.jsonl" || true)
echo "sweep.sh: $missions missions in $wall s ($(wc -l <"$jobfile") jobs)"

# Into PostgreSQL.
own_server=""
if [ -z "$database" ]; then
  own_server="$out/pg"
  database=$("$here/pg-temp.sh" start "$own_server")
  trap '"$here/pg-temp.sh" stop "$own_server"' EXIT
fi
psql_run() { (cd "$out" && psql "$database" -X -q -v ON_ERROR_STOP=1 "$@"); }
psql_run -f "$root/collector/migrations/002_mission_runs.sql"
# The lines go in as JSON, whole (CSV with quote and delimiter characters no line holds), and
# are unpacked by the server; the sweep's name is a bound psql variable, never pasted into SQL.
psql_run -v sweep="$name" -v scene="$scene" -v citybus="$citybus" <<'SQL'
CREATE TEMP TABLE raw (line jsonb);
\copy raw (line) FROM 'missions.jsonl' WITH (FORMAT csv, QUOTE E'\x01', DELIMITER E'\x02')
INSERT INTO mission_runs (sweep, script, seed, scene, mission, level, outcome, clock_s, coins, penalty,
                          fuel_used, collisions, wall_s, replay)
SELECT :'sweep', line->>'script', (line->>'seed')::bigint, COALESCE(line->>'scene', :'scene'),
       COALESCE((line->>'mission')::int, 0), (line->>'level')::int, line->>'outcome',
       (line->>'clock_s')::float8, (line->>'coins')::bigint, (line->>'penalty')::bigint,
       (line->>'fuel_used')::float8, (line->>'collisions')::int, (line->>'wall_s')::float8,
       :'citybus' || ' sim --scene ' || :'scene' || ' --seed ' || (line->>'seed') || ' --script '
         || (line->>'script') || ' --data-dir "$(mktemp -d)" --summary'
FROM raw
ON CONFLICT (sweep, script, seed, mission) DO NOTHING;
SQL

# The report: the numbers for the plots and the failures, from the database.
psql_run -v sweep="$name" <<'SQL'
\pset format unaligned
\pset tuples_only on
\pset fieldsep ' '
\o complete.dat
SELECT regexp_replace(script, '^.*/', '') || COALESCE('/level-' || level, ''), seed, COALESCE(coins, 0),
       COALESCE(clock_s, 0) FROM mission_runs
 WHERE sweep = :'sweep' AND outcome = 'complete' ORDER BY 1, seed;
\pset fieldsep '\t'
\o failures.tsv
SELECT script, seed, outcome, COALESCE(clock_s::text, ''), replay FROM mission_runs
 WHERE sweep = :'sweep' AND outcome <> 'complete' ORDER BY script, seed;
\o summary.tsv
SELECT script, count(*), count(*) FILTER (WHERE outcome = 'complete'), round(avg(coins)), round(avg(clock_s)::numeric, 1)
  FROM mission_runs WHERE sweep = :'sweep' GROUP BY script ORDER BY script;
\o
SQL
# Plots: coins paid and the mission clock per seed, one series a script and level.
if command -v gnuplot >/dev/null && [ -s "$out/complete.dat" ]; then
  series=$(cut -d' ' -f1 "$out/complete.dat" | sort -u)
  for what in coins clock; do
    col=3; label="coins paid"
    if [ "$what" = clock ]; then col=4; label="mission clock (s)"; fi
    plot=""
    for s in $series; do
      plot+="${plot:+, }'< grep \"^$s \" complete.dat' using 2:$col with linespoints title '$s'"
    done
    (cd "$out" && gnuplot -e "set terminal pngcairo size 900,420 noenhanced; set output '$what.png'; set xlabel 'seed'; set ylabel '$label'; set key below; set grid; plot $plot" 2>/dev/null ||
      gnuplot -e "set terminal png size 900,420 noenhanced; set output '$what.png'; set xlabel 'seed'; set ylabel '$label'; set key below; set grid; plot $plot")
  done
fi
html_escape() { sed -e 's/&/\&amp;/g' -e 's/</\&lt;/g' -e 's/>/\&gt;/g'; }
{
  echo "<!doctype html><meta charset=utf-8><title>citybus sweep $(printf %s "$name" | html_escape)</title>"
  echo "<style>body{font-family:sans-serif;max-width:1000px;margin:2em auto}td,th{padding:2px 8px;text-align:left}code{font-size:90%}</style>"
  echo "<h1>Sweep $(printf %s "$name" | html_escape)</h1>"
  echo "<p>$missions missions, $(wc -l <"$jobfile") simulator processes, $wall s of wall time, scene $(printf %s "$scene" | html_escape).</p>"
  echo "<table><tr><th>script<th>missions<th>complete<th>mean coins<th>mean clock (s)</tr>"
  while IFS=$'\t' read -r s n ok coins clock; do
    echo "<tr><td>$(printf %s "$s" | html_escape)<td>$n<td>$ok<td>$coins<td>$clock</tr>"
  done <"$out/summary.tsv"
  echo "</table>"
  [ -f "$out/coins.png" ] && echo "<h2>Coins paid per seed</h2><img src=coins.png>"
  [ -f "$out/clock.png" ] && echo "<h2>Mission clock per seed</h2><img src=clock.png>"
  echo "<h2>Failures</h2>"
  if [ -s "$out/failures.tsv" ]; then
    echo "<table><tr><th>script<th>seed<th>outcome<th>clock<th>replay</tr>"
    while IFS=$'\t' read -r s seed outcome clock replay; do
      echo "<tr><td>$(printf %s "$s" | html_escape)<td>$seed<td>$outcome<td>$clock<td><code>$(printf %s "$replay" | html_escape)</code></tr>"
    done <"$out/failures.tsv"
    echo "</table>"
  else
    echo "<p>None.</p>"
  fi
} >"$out/report.html"
failures=$(grep -c . "$out/failures.tsv" || true)
echo "sweep.sh: report in $out/report.html ($failures failed or unfinished)"
if [ -s "$out/failures.tsv" ]; then cut -f5 "$out/failures.tsv" | sed 's/^/  replay: /'; fi
