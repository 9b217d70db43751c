#!/usr/bin/env bash
# The room server under load: for each room count, a fresh server process and the bench tool's
# bots (rooms of two, 20 position updates and one remote call a second each) for SECONDS; prints
# the bench line and the server's CPU (share of one core) and memory (resident) while loaded.
# Usage: bench/rooms/capacity.sh [SECONDS] [ROOMS...]   (release build: cmake --build --preset release)
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=build/release/bin
seconds="${1:-10}"
shift || true
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(100 500 1000 1500 2000)
tick=$(getconf CLK_TCK)
for rooms in "${counts[@]}"; do
  out=$(mktemp)
  "$bin/switchback-rooms" serve --port 0 --max-per-address 100000 2>/dev/null >"$out" &
  pid=$!
  url=""
  for _ in $(seq 1 50); do
    url=$(sed -n 's/^listening: //p' "$out")
    [ -n "$url" ] && break
    sleep 0.1
  done
  # The bots connect and pair up first; the measurement window is the bench's own.
  "$bin/switchback-rooms" bench --url "$url" --rooms "$rooms" --seconds "$seconds" >"$out.bench" &
  bench_pid=$!
  sleep $((seconds / 2 + rooms / 400 + 2))
  cpu_before=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  sleep 2
  cpu_after=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  rss_kb=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
  wait "$bench_pid" || true
  kill -TERM "$pid"
  wait "$pid" || true
  cpu=$(awk -v a="$cpu_before" -v b="$cpu_after" -v t="$tick" 'BEGIN {printf "%.1f", (b - a) / t / 2 * 100}')
  echo "$(cat "$out.bench") server_cpu_percent=$cpu server_rss_mb=$((rss_kb / 1024))"
  rm -f "$out" "$out.bench"
done
