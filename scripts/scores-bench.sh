#!/usr/bin/env bash
# The score server's figures: builds grimvale-scores and its benchmark in
# Release (build-rel/) and measures uploads per second and latency for 8 and
# 64 clients on one server with SQLite, one with PostgreSQL, two on
# PostgreSQL behind nginx, and a normal player's latency during the slow-client
# and token-flood attacks, and verified uploads (each followed by a real
# game's recording, which the server replays with grimvale-verify) for 8
# clients. A throwaway PostgreSQL cluster (fsync on) and nginx run on loopback
# for the length of the run. Not part of the test command.
#   scripts/scores-bench.sh [--seconds N]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=5
if [[ "${1:-}" == "--seconds" && -n "${2:-}" ]]; then seconds=$2; fi
cmake -S . -B build-rel -DCMAKE_BUILD_TYPE=Release -DGRIMVALE_BUILD_TESTS=OFF -DGRIMVALE_BUILD_BENCH=ON >/dev/null
# The verifier, the game folder it replays in and the benchmark that plays the
# recorded games come along for the verified uploads.
cmake --build build-rel -j"$(nproc)" --target grimvale-scores grimvale-scores-bench grimvale-verify grimvale-bench \
  assets >/dev/null
bench=build-rel/bin/grimvale-scores-bench
server=build-rel/bin/grimvale-scores

work=$(mktemp -d /tmp/grimvale-scores-bench.XXXXXX)
chmod 755 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  done
  scripts/pg-cluster.sh stop "$work/pg" || true
  rm -rf "$work"
}
trap cleanup EXIT

run() {
  local label=$1
  shift
  local out
  out=$("$bench" --seconds "$seconds" "$@" 2>&1) || true
  printf '%-44s %s\n' "$label" "$(echo "$out" | awk '
    /^uploads\/s/ {r=$2} /^upload p50/ {p50=$4} /^upload p99/ {p99=$4} /^uploads / {f=$0; sub(/.*failed /,"",f); sub(/,.*/,"",f)}
    END {printf "%6s up/s  p50 %7s ms  p99 %8s ms  failed %s", r, p50, p99, f}')"
}

wait_port() {
  for _ in $(seq 1 200); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; then return 0; fi
    sleep 0.05
  done
  echo "nothing listens on port $1" >&2
  return 1
}

free_port() {
  # A port from the range no service here uses, tried until one is free.
  local p
  for _ in $(seq 1 50); do
    p=$((20000 + RANDOM % 20000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then echo "$p"; return 0; fi
  done
  return 1
}

uri=$(PG_FSYNC=on scripts/pg-cluster.sh start "$work/pg")

for clients in 8 64; do
  run "one server, SQLite, $clients clients" --clients "$clients"
  run "one server, PostgreSQL, $clients clients" --clients "$clients" --db "$uri"
done

# Two servers on the cluster behind nginx (its plain HTTP side).
start_server() {
  local log=$work/$1.log
  "$server" --port 0 --db "$uri" --secret "$work/secret" --trusted-proxy 127.0.0.1 >"$log" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 200); do
    if grep -q "listening on" "$log"; then
      sed -n 's/.*listening on http:\/\/127\.0\.0\.1:\([0-9]*\).*/\1/p' "$log"
      return 0
    fi
    sleep 0.05
  done
  cat "$log" >&2
  return 1
}
a=$(start_server a)
b=$(start_server b)
http=$(free_port)
tls=$(free_port)
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 \
  -keyout "$work/key.pem" -out "$work/cert.pem" >/dev/null 2>&1
sed -e "s|    listen 80;|    listen 127.0.0.1:$http;|" -e '/listen \[::\]/d' \
  -e "s|    listen 443 ssl;|    listen 127.0.0.1:$tls ssl;|" \
  -e "s|127.0.0.1:8081|127.0.0.1:$a|" -e "s|127.0.0.1:8082|127.0.0.1:$b|" \
  -e "s|/etc/ssl/certs/scores.example.org.pem|$work/cert.pem|" \
  -e "s|/etc/ssl/private/scores.example.org.key|$work/key.pem|" \
  -e "s|limit_conn grimvale_scores_conn 16;|limit_conn grimvale_scores_conn 4096;|" \
  dist/nginx-grimvale-scores.conf >"$work/site.conf"
{
  if [[ "$(id -u)" -eq 0 ]]; then echo "user nobody nogroup;"; fi
  echo "worker_processes 2; pid $work/nginx.pid; error_log $work/error.log;"
  echo "events { worker_connections 4096; }"
  echo "http { access_log off; client_body_temp_path $work/body; proxy_temp_path $work/proxy;"
  echo "  fastcgi_temp_path $work/fastcgi; uwsgi_temp_path $work/uwsgi; scgi_temp_path $work/scgi;"
  echo "  include $work/site.conf; }"
} >"$work/nginx.conf"
/usr/sbin/nginx -p "$work" -e "$work/error.log" -c "$work/nginx.conf" -g "daemon off;" &
pids+=($!)
wait_port "$http"
for clients in 8 64; do
  run "two servers, PostgreSQL, nginx, $clients clients" --clients "$clients" --url "http://127.0.0.1:$http"
done

# A normal player's latency beside each attack, one server on SQLite.
run "8 clients beside 16 slow connections" --attack slow --attackers 16
run "8 clients beside 300 slow connections" --attack slow --attackers 300
run "8 clients beside a token flood (4 threads)" --attack flood --attackers 4

# Verified uploads, 8 clients, one server on SQLite with its two replay
# workers: a short game (a minute and a half, its first record) and the busy
# half-hour game of scripts/bench.sh, each recorded by the game's own recorder.
run_verified() {
  local label=$1 frames=$2
  local rec=$work/game-$frames.rec
  build-rel/bin/grimvale-bench --game-dir build-rel/bin --make-busy "$rec" --busy-frames "$frames" >/dev/null
  local claim
  claim=$(cat "$rec.claim")
  local out
  # shellcheck disable=SC2086  # the claim is options, word for word
  out=$("$bench" --seconds "$seconds" --recording "$rec" $claim 2>&1) || true
  printf '%-44s %s  (recording %s bytes)\n' "$label" "$(echo "$out" | awk '
    /^uploads\/s/ {r=$2} /^verified\/s/ {v=$2} /^upload p99/ {p99=$4} /^recordings/ {t=$2; q=$4}
    /^uploads / {f=$0; sub(/.*failed /,"",f); sub(/,.*/,"",f)}
    END {printf "%6s up/s  p99 %8s ms  failed %s  %s verified/s (%s recordings taken, %s refused)", r, p99, f, v, t, q}')" \
    "$(stat -c %s "$rec")"
}
run_verified "verified, 8 clients, a short game" 5000
run_verified "verified, 8 clients, the busy half-hour game" 108000
