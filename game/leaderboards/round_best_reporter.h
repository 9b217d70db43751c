// On the result screen: when the round just played raised (or equalled) the best score, reports
// the best to the board. A failed report is only logged; the service sends it again with the next.
#pragma once

#include <string>

#include "engine/core/component.h"

class RoundBestReporter : public engine::Component {
 public:
  std::string leaderboardID;

  void OnFirstFrame() override;
  // True when the last round's score ("CurrentScore") is above 0 and reached the stored best.
  static bool RoundRaisedBest();
};
