#!/usr/bin/env bash
# A throwaway PostgreSQL server for tests, benchmarks and sweeps: a cluster made by initdb in
# DIR/data, listening on a Unix socket in DIR only (no TCP port), with trust for local users.
#   pg-temp.sh start DIR   makes the cluster if DIR has none, starts it, creates the database
#                          "citybus" and prints its connection URL
#   pg-temp.sh stop DIR    stops the server (fast shutdown: sessions are ended)
# initdb and postgres refuse to run as root; as root, both run as the user nobody and DIR
# becomes theirs. PG_DURABLE=1 keeps fsync on (for measurements); otherwise a crash of the
# machine may lose the cluster, which suits a test's scratch server.
# Exit 3 when PostgreSQL's server programs are not installed.
set -euo pipefail
action=${1:-}
dir=${2:-}
if [ -z "$action" ] || [ -z "$dir" ]; then
  echo "usage: pg-temp.sh start|stop DIR" >&2
  exit 2
fi
bindir=""
for candidate in /usr/lib/postgresql/*/bin; do
  if [ -x "$candidate/initdb" ] && [ -x "$candidate/pg_ctl" ]; then bindir=$candidate; fi
done
if [ -z "$bindir" ]; then
  echo "pg-temp.sh: PostgreSQL's server is not installed (Debian: apt-get install postgresql)" >&2
  exit 3
fi
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
as_owner=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody:nogroup "$dir"
  as_owner=(setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env --)
  if ! "${as_owner[@]}" test -w "$dir"; then
    echo "pg-temp.sh: the user nobody cannot reach $dir (a folder above it is closed to others)" >&2
    exit 1
  fi
fi
run() { (cd "$dir" && "${as_owner[@]}" env LC_ALL=C "$@"); }

case "$action" in
  start)
    if [ ! -f "$dir/data/PG_VERSION" ]; then
      run "$bindir/initdb" -D "$dir/data" -U citybus -A trust -E UTF8 --locale=C --no-sync >"$dir/initdb.log" 2>&1 ||
        { cat "$dir/initdb.log" >&2; exit 1; }
    fi
    durability="-c fsync=off -c synchronous_commit=off -c full_page_writes=off"
    if [ "${PG_DURABLE:-0}" = 1 ]; then durability=""; fi
    run "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-k $dir -c listen_addresses= -c max_connections=40 -c shared_buffers=32MB $durability" start >/dev/null ||
      { cat "$dir/server.log" >&2; exit 1; }
    # The database the programs use; made once.
    if ! run "$bindir/psql" -h "$dir" -U citybus -d postgres -Atqc "SELECT 1 FROM pg_database WHERE datname = 'citybus'" |
      grep -q 1; then
      run "$bindir/createdb" -h "$dir" -U citybus citybus
    fi
    echo "postgresql:///citybus?host=$dir&user=citybus"
    ;;
  stop)
    if [ -f "$dir/data/postmaster.pid" ]; then run "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null; fi
    ;;
  *)
    echo "pg-temp.sh: no action named \"$action\" (start or stop)" >&2
    exit 2
    ;;
esac
