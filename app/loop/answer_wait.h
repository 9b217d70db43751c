// With --fast the game's clock is virtual, so before each frame the loop waits (in real time) for
// the backend requests in flight: an answer then costs no game time. A backend that hangs must not
// stretch the run without end, so the waiting is bounded: at most kPerFrame seconds before one
// frame, and over the whole run at most kAtStart seconds plus kPerGameSecond for every second of
// game time. A run of --seconds S therefore waits at most 2 + S/4 real seconds in all; once the
// allowance is used up, frames run on and answers arrive in game time like any other event.
#pragma once

#include <chrono>

#include "engine/http/http_client.h"

namespace app {

class AnswerWaitBudget {
 public:
  static constexpr double kPerFrame = 2.0;
  static constexpr double kAtStart = 2.0;
  static constexpr double kPerGameSecond = 0.25;

  // Real seconds the next wait may take, after `gameSeconds` of the run's game time.
  double Allowance(double gameSeconds) const;
  void Spend(double realSeconds) { spent_ += realSeconds; }
  double Spent() const { return spent_; }

 private:
  double spent_ = 0;
};

// Runs the completions of requests that have ended and waits for those in flight, within the
// budget's allowance for `gameSeconds` of game time.
void WaitForAnswers(engine::HttpClient& http, AnswerWaitBudget& budget, double gameSeconds);

}  // namespace app
