#!/usr/bin/env bash
# A throwaway PostgreSQL cluster in a folder, for the tests and the benchmark:
# Debian's PostgreSQL 15 listening only on a Unix socket inside that folder.
#   scripts/pg-cluster.sh start DIR   makes DIR, starts the cluster, prints its URI
#   scripts/pg-cluster.sh stop DIR    stops it (bounded waits) and removes DIR
# PostgreSQL refuses to run as root: as root the cluster runs as `nobody`, in
# a folder that `nobody` owns. PG_FSYNC=on keeps fsync (for figures that mean
# something); the tests leave it off.
# Exit status 77 when PostgreSQL is not installed (the tests then skip).
set -euo pipefail
BIN=/usr/lib/postgresql/15/bin
cmd=${1:-}
dir=${2:-}
if [[ -z "$cmd" || -z "$dir" ]]; then
  echo "usage: $0 start|stop DIR" >&2
  exit 2
fi

as_owner() {
  if [[ "$(id -u)" -eq 0 ]]; then
    runuser -u nobody -- "$@"
  else
    "$@"
  fi
}

case "$cmd" in
start)
  if [[ ! -x "$BIN/initdb" ]]; then
    echo "PostgreSQL 15 is not installed ($BIN/initdb missing): scripts/install-deps.sh installs it" >&2
    exit 77
  fi
  mkdir -p "$dir"
  if [[ "$(id -u)" -eq 0 ]]; then chown nobody: "$dir"; fi
  chmod 700 "$dir"
  as_owner "$BIN/initdb" -D "$dir/data" -A trust -U grimvale -E UTF8 --locale=C --no-sync >"$dir/initdb.log" 2>&1 || {
    cat "$dir/initdb.log" >&2
    exit 1
  }
  as_owner "$BIN/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
    -o "-k $dir -c listen_addresses='' -c fsync=${PG_FSYNC:-off} -c max_connections=200" start >/dev/null || {
    cat "$dir/server.log" >&2
    exit 1
  }
  echo "postgresql:///postgres?host=$dir&user=grimvale"
  ;;
stop)
  if [[ -d "$dir/data" ]]; then
    as_owner "$BIN/pg_ctl" -D "$dir/data" -m fast -w -t 20 stop >/dev/null 2>&1 ||
      as_owner "$BIN/pg_ctl" -D "$dir/data" -m immediate -w -t 10 stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 2
  ;;
esac
