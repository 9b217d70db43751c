#include "services/backend/leaderboards/score_bound.h"

#include <cmath>

#ifndef SWITCHBACK_ROUND_SCORE_PERIOD
#error "SWITCHBACK_ROUND_SCORE_PERIOD (timeToChangeScore of the round tuning) must be set by the build"
#endif

namespace backend::leaderboards {
namespace {

constexpr double kScorePeriodSeconds = SWITCHBACK_ROUND_SCORE_PERIOD;
static_assert(kScorePeriodSeconds > 0, "the round tuning's score period must be positive");
// A stop (continue offer, pause) lets the next point come at once; a round has few of them.
constexpr std::int64_t kStopMargin = 1000;

}  // namespace

double BuiltScorePeriodSeconds() {
  return kScorePeriodSeconds;
}

std::int64_t DefaultMaxScore() {
  return static_cast<std::int64_t>(
             std::ceil(static_cast<double>(kLongestRoundSeconds) / kScorePeriodSeconds)) +
         kStopMargin;
}

}  // namespace backend::leaderboards
