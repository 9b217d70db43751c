#include "app/loop/answer_wait.h"

#include <gtest/gtest.h>

namespace app {
namespace {

// A run may wait 2 s at most before one frame, and 2 s + 0.25 s per game second in all.
TEST(AnswerWaitBudget, BoundsEachWaitAndTheWholeRun) {
  struct Step {
    double gameSeconds;
    double spend;
    double allowance;  // before spending
  };
  const Step steps[] = {
      {0, 2.0, 2.0},     // the start allowance, used up at once
      {0, 0, 0},         // nothing left until game time passes
      {4, 0.5, 1.0},     // 2 + 1 - 2
      {4, 0, 0.5},       //
      {100, 2.0, 2.0},   // plenty accrued (22.5 s), but one wait is capped
      {100, 22.0, 2.0},  // a long wait is counted in full
      {100, 0, 0.5},     // 2 + 25 - 26.5
      {104, 0, 1.5},
  };
  AnswerWaitBudget budget;
  for (const Step& step : steps) {
    EXPECT_DOUBLE_EQ(budget.Allowance(step.gameSeconds), step.allowance) << step.gameSeconds;
    budget.Spend(step.spend);
  }
}

}  // namespace
}  // namespace app
