// One Poll()'s cost while 100 requests wait for answers that do not come: the per-frame cost of
// the HTTP client when the network is slow.
#include "bench_peers.h"
#include "engine/http/http_client.h"

#include <benchmark/benchmark.h>

namespace {

void PollWithRequestsInFlight(benchmark::State& state) {
  const int in_flight = static_cast<int>(state.range(0));
  engine::HttpClientOptions options;
  options.timeouts.connect = std::chrono::hours(1);
  options.timeouts.total = std::chrono::hours(1);
  options.timeouts.stall = std::chrono::hours(1);
  engine::HttpClient client(options);
  const std::string url =
      "http://127.0.0.1:" + std::to_string(api_bench::SilentPort()) + "/authenticate/me?1";
  int ended = 0;
  for (int i = 0; i < in_flight; ++i) {
    engine::HttpRequest request;
    request.url = url;
    request.headers = {{"accept", "application/json"}, {"Authorization", "Bearer bench"}};
    client.Send(request, [&ended](engine::HttpResult) { ++ended; });
  }
  // Let every request connect and send before measuring the idle wait.
  for (int i = 0; i < 200; ++i) {
    client.Poll();
    client.WaitForActivity(std::chrono::milliseconds(1));
  }
  for (auto _ : state)
    client.Poll();
  if (ended != 0) state.SkipWithError("requests ended while they should have been waiting");
  state.counters["in_flight"] = static_cast<double>(client.InFlight());
}

void PollIdle(benchmark::State& state) {
  engine::HttpClient client;
  for (auto _ : state)
    client.Poll();
}

BENCHMARK(PollWithRequestsInFlight)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(PollIdle)->Unit(benchmark::kNanosecond);

}  // namespace
