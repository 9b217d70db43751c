#!/usr/bin/env bash
# Two players over the fault relay of the test support (tests/services/rooms/
# network_faults_e2e_test.cpp), RUNS times: how often a 5 s cut of one player leaves the match going
# (both in the room, every remote call through, in order), and after how long the survivor learns
# that a rival gone for good, or the room server, is gone. The figures are the timeouts' and the
# resume's, not the machine's, so the dev build's test binary serves.
# Usage: bench/rooms/network_faults.sh [RUNS]   (after: cmake --build --preset dev)
set -euo pipefail
cd "$(dirname "$0")/../.."
runs="${1:-10}"
export SWITCHBACK_TEST_BIN_DIR="$PWD/build/dev/bin"
log=$(mktemp)
for i in $(seq 1 "$runs"); do
  "$SWITCHBACK_TEST_BIN_DIR/rooms_service_test" --gtest_filter='NetworkFaults.*' 2>/dev/null |
    grep -E '^\[ case \]|^\[  (FAILED|     OK) \]' >>"$log" || true
done
cut_ok=$(grep -c 'a 5 s cut of one player: A heard \([0-9]*\) of B.s \1 ticks, B heard \([0-9]*\) of A.s \2;' "$log" || true)
echo "5 s cut, match went on with every call through: $cut_ok of $runs"
for what in "the rival gone for good" "the room server gone"; do
  grep "$what" "$log" | sed -n 's/.*noticed after \([0-9.]*\) s/\1/p' | sort -n |
    awk -v what="$what" '{v[NR]=$1} END {if (NR) printf "%s: noticed after median %.2f s (min %.2f, max %.2f, %d runs)\n", what, v[int((NR+1)/2)], v[1], v[NR], NR}'
done
grep -c '^\[       OK \]' "$log" | xargs -I{} echo "whole table passed: {} of $runs"
rm -f "$log"
