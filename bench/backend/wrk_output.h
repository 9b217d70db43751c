#pragma once
// What both backend benchmarks take from a run of requests, how they read wrk's report into it, and the
// Lua table of players' tokens their wrk scripts start from.
#include <cstdint>
#include <string>
#include <vector>

namespace backend_bench {

struct RateFigures {
  double requests_per_second = 0;
  double p99_ms = 0;
  std::uint64_t failures = 0;  // answers outside 2xx and socket errors
};

// Reads wrk's report (run with --latency); throws when it holds no rate, so a failed run never
// passes for a slow one.
RateFigures ParseWrk(const std::string& output);

// Lua that declares `tokens` and numbers wrk's threads through `id`, so each thread can pick its
// own players.
std::string LuaTokens(const std::vector<std::string>& tokens);

}  // namespace backend_bench
