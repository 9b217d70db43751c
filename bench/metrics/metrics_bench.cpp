// The backend's per-request counting (a request answered: its route and status counted, its time
// into the route's histogram, the clock read twice) with counting off and on, from 1 and 4 threads
// (the service's I/O threads). Off is the reference: the same calls, returning at the first branch.
// The difference is what one request pays for metrics; a /health answer takes about 25 µs of an
// I/O thread on this machine (backend_compare_bench), so the ratio to that is the throughput cost.
//   build/release/bin/metrics_bench --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true \
//       --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <chrono>

#include "services/backend/metrics/backend_metrics.h"

namespace {

void CountAnswers(benchmark::State& state, bool on) {
  auto& metrics = backend::Metrics();
  if (state.thread_index() == 0) {
    metrics.SetRoutes({"GET /health", "GET /authenticate/me", "POST /game/join/{}"});
    if (on) {
      metrics.Enable();
    } else {
      metrics.Disable();
    }
  }
  int route = state.thread_index() % 3;
  for (auto _ : state) {
    // What a request does: the clock when its last byte arrives and when its answer goes.
    const auto received = on ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    benchmark::DoNotOptimize(received);
    metrics.Answered(route, 200, std::chrono::steady_clock::now() - received);
    route = (route + 1) % 3;
  }
}

void BM_AnswerCountingOff(benchmark::State& state) {
  CountAnswers(state, false);
}
void BM_AnswerCountingOn(benchmark::State& state) {
  CountAnswers(state, true);
}

BENCHMARK(BM_AnswerCountingOff)->Threads(1)->Threads(4);
BENCHMARK(BM_AnswerCountingOn)->Threads(1)->Threads(4);

}  // namespace
