#!/usr/bin/env bash
# Players one room server process carries, side by side with the bare relay (bench/rooms/
# capacity_main.cpp says what is measured and how a count passes a bound). Steps the player count
# up, a fresh process per run, the two interleaved and repeated; prints one "run:" line per run,
# then "capacity:" (largest count under each p99 bound, with CPU per 1,000 players) and "ratio:"
# (CPU per message against the relay). Extra flags go to rooms_capacity, e.g.
#   bench/rooms/capacity.sh --players 2000,4000 --repeat 5
#   bench/rooms/capacity.sh --earlier-binary /path/to/older/switchback-rooms
#   bench/rooms/capacity.sh --variant no_tick=--tick-ms,0 --variant plain_io=--no-socket-batches
# Release build first: cmake --preset release && cmake --build --preset release
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=build/release/bin
for program in switchback-rooms rooms_capacity rooms_bare_relay; do
  if [ ! -x "$bin/$program" ]; then
    echo "capacity.sh: $bin/$program is missing: cmake --build --preset release" >&2
    exit 2
  fi
done
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) (before)"
"$bin/rooms_capacity" --rooms-binary "$bin/switchback-rooms" --relay-binary "$bin/rooms_bare_relay" "$@"
echo "machine: load average $(cut -d' ' -f1-3 /proc/loadavg) (after)"
