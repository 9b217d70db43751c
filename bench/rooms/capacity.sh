#!/usr/bin/env bash
# The room server under load: for each room count, a fresh server process and the bench tool's
# bots (rooms of two, 20 position updates and one remote call a second each) for SECONDS; prints
# the bench lines and the server's CPU (share of one core) and memory (resident) while loaded.
# The bots are spread over bench processes of at most 250 rooms each, so that the bots' own
# polling is not what limits the figures; the worst process's p99 is the one to read.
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
  procs=$(((rooms + 249) / 250))
  bench_pids=()
  # One after another, each seated before the next comes (join random takes the oldest open
  # room, so the processes' bots pair among themselves); all measure until about the same time.
  for p in $(seq 1 "$procs"); do
    "$bin/switchback-rooms" bench --url "$url" --rooms $((rooms / procs)) \
      --seconds $((seconds + (procs - p) * 2)) >"$out.bench.$p" &
    bench_pids+=($!)
    sleep 2
  done
  sleep $((seconds / 2))
  cpu_before=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  sleep 2
  cpu_after=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  rss_kb=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
  for b in "${bench_pids[@]}"; do wait "$b" || true; done
  kill -TERM "$pid"
  wait "$pid" || true
  cpu=$(awk -v a="$cpu_before" -v b="$cpu_after" -v t="$tick" 'BEGIN {printf "%.1f", (b - a) / t / 2 * 100}')
  echo "rooms=$rooms bench_processes=$procs server_cpu_percent=$cpu server_rss_mb=$((rss_kb / 1024))"
  cat "$out".bench.* | sed 's/^/  /'
  rm -f "$out" "$out".bench.*
done
