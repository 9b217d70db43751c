#include "app/loop/answer_wait.h"

#include <algorithm>

namespace app {

double AnswerWaitBudget::Allowance(double gameSeconds) const {
  const double left = kAtStart + kPerGameSecond * std::max(0.0, gameSeconds) - spent_;
  return std::clamp(left, 0.0, kPerFrame);
}

void WaitForAnswers(engine::HttpClient& http, AnswerWaitBudget& budget, double gameSeconds) {
  using Clock = std::chrono::steady_clock;
  // Poll first: a request sent during the last frame has no socket to wait on until it starts.
  http.Poll();
  const auto start = Clock::now();
  const auto limit = start + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(budget.Allowance(gameSeconds)));
  while (http.InFlight() > 0 && Clock::now() < limit) {
    http.WaitForActivity(std::chrono::milliseconds(5));
    http.Poll();
  }
  budget.Spend(std::chrono::duration<double>(Clock::now() - start).count());
}

}  // namespace app
