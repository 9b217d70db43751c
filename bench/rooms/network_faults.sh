#!/usr/bin/env bash
# The two-player mode's figures over a bad network, from the tests and the benchmark that measure
# them against real room servers through the fault relay of the test support:
#  - two lobbies opened in the same second: time until both are in one room (RUNS times);
#  - two bare clients (tests/services/rooms/network_faults_e2e_test.cpp, RUNS times): how often a
#    5 s cut of one player leaves the match going (both in the room, every remote call through, in
#    order), and after how long the survivor learns that a rival gone for good, or the room
#    server, is gone (killed: refused at once; silent: the seat's time);
#  - two real games in the unattended mode (tests/app/two_players/two_players_faults_e2e_test.cpp,
#    once): both sides' match lines per fault, and when "Waiting for your rival…" showed;
#  - the rival's on-screen jump per frame on a 100 +- 30 ms, 5 % loss link against a clean one
#    (rooms_bench RivalMotion, release build, interleaved and repeated), as a ratio.
# The time figures are the timeouts' and the resume's, not the machine's, so the dev build's test
# binaries serve for them; the motion figure is the release build's.
# Usage: bench/rooms/network_faults.sh [RUNS]
#   (after: cmake --build --preset dev && cmake --build --preset release --target rooms_bench)
set -euo pipefail
cd "$(dirname "$0")/../.."
runs="${1:-10}"
export SWITCHBACK_TEST_BIN_DIR="$PWD/build/dev/bin"
log=$(mktemp)
trap 'rm -f "$log"' EXIT

median() {  # label, then the numbers on standard input
  sort -n | awk -v what="$1" '{v[NR]=$1} END {if (NR) printf "%s: median %.2f s (min %.2f, max %.2f, %d runs)\n", what, v[int((NR+1)/2)], v[1], v[NR], NR}'
}

for i in $(seq 1 "$runs"); do
  "$SWITCHBACK_TEST_BIN_DIR/game_multiplayer_rooms_test" --gtest_filter='LobbyRoomsTest.TwoLobbiesOpenedInTheSameSecondShareARoom' 2>/dev/null |
    grep -E '^\[ figure \]' >>"$log" || true
  "$SWITCHBACK_TEST_BIN_DIR/rooms_service_test" --gtest_filter='NetworkFaults.*' 2>/dev/null |
    grep -E '^\[ case \]|^\[  (FAILED|     OK) \]' >>"$log" || true
done
sed -n 's/.*both lobbies in one room after \([0-9.]*\) s of real time.*/\1/p' "$log" |
  median "two lobbies opened in the same second, both in one room after"
cut_ok=$(grep -c 'a 5 s cut of one player: A heard \([0-9]*\) of B.s \1 ticks, B heard \([0-9]*\) of A.s \2;' "$log" || true)
echo "5 s cut, match went on with every call through: $cut_ok of $runs"
for what in "the rival gone for good" "the room server gone" "the room server silent"; do
  grep "\] $what:" "$log" | sed -n 's/.*noticed after \([0-9.]*\) s/\1/p' | median "$what: noticed after"
done
grep -c '^\[       OK \]' "$log" | xargs -I{} echo "bare-client table passed: {} of $runs"

echo "two real games, one run per fault:"
"$SWITCHBACK_TEST_BIN_DIR/two_players_faults_e2e_test" 2>/dev/null | grep -E '^\[ row \]|^\[  (FAILED|     OK) \]' || true

echo "rival motion (release build):"
build/release/bin/rooms_bench --benchmark_filter=RivalMotion --benchmark_repetitions=3 \
  --benchmark_enable_random_interleaving=true --benchmark_format=csv 2>/dev/null >"$log" || true
awk -F, '
  NR == 1 { for (i = 1; i <= NF; i++) col[$i] = i; next }
  $1 ~ /^"RivalMotion\/[01]\/iterations:1\/real_time"$/ {
    faulty = ($1 ~ /RivalMotion\/1\//); n[faulty]++
    if ($col["\"jump_max\""] > worst[faulty]) worst[faulty] = $col["\"jump_max\""]
    p99[faulty] += $col["\"jump_p99\""]
  }
  END {
    if (!n[0] || !n[1]) { print "  no RivalMotion rows"; exit }
    printf "  largest jump per frame: clean %.4f, 100 +- 30 ms with 5 %% loss %.4f: ratio %.2f (%d runs each)\n", worst[0], worst[1], worst[0] ? worst[1] / worst[0] : 0, n[0]
    printf "  99th percentile: clean %.4f, faulty %.4f\n", p99[0] / n[0], p99[1] / n[1]
  }' "$log"
