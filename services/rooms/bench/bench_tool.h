// The load tool: N rooms of two bot players on one server. The bots connect, join at random (the
// first of a pair creates the room when none is free), send position updates at 20 Hz and one
// remote call a second, and measure how long each remote call takes to reach the other bot.
// Prints one line:
//   bench: rooms=N players=N rpc_p50_ms=X rpc_p99_ms=X sent=N received=N errors=N
// Given several nodes (--url more than once) the creators and the joiners of each pair start on
// different nodes, so the pairs meet through the shared directory; the line then ends with
//   nodes=N cross_node_rooms=N
// (rooms whose second player was redirected to another node).
#pragma once

#include <string>
#include <vector>

namespace rooms {

struct BenchOptions {
  std::vector<std::string> urls;  // one node, or several sharing a directory
  int rooms = 1;
  double seconds = 10;
  std::string appId = "switchback";
  std::string token = "bench";
};

// Runs the load and prints the line; 0 when every bot got into a room and no error happened.
int RunBench(const BenchOptions& options);

}  // namespace rooms
