// The highest value a leaderboard takes. A round scores one point per `timeToChangeScore` seconds of
// play (and one more at once after each stop), so no round of sane length can score more than the
// points of kLongestRoundSeconds at the shipped tuning. The period is read from the game's tuning
// asset when the service is built (the service never includes game code); `serve --max-score`
// overrides the bound for a deployment whose tuning differs.
#pragma once

#include <cstdint>

namespace backend::leaderboards {

// Far beyond any round a player sits through: a day of uninterrupted play.
inline constexpr std::int64_t kLongestRoundSeconds = 24 * 60 * 60;

// Seconds per score point in the tuning this service was built with.
double BuiltScorePeriodSeconds();
// The points of the longest round at that period, plus a margin for the extra point after stops.
std::int64_t DefaultMaxScore();

}  // namespace backend::leaderboards
