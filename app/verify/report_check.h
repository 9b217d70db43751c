// The check of one reported score: its replay must be readable, of this player, of a finished
// round not counted before, report exactly the score it claims, and reach that score and its final
// state when the round is played again from it.
#pragma once

#include <string>

#include "app/verify/report_queue.h"

namespace verify {

struct ReportVerdict {
  bool verified = false;
  std::string reason;  // why not; empty when verified
  std::string round;   // the round's seed in hex (empty when the replay could not be read)
};

ReportVerdict CheckReport(const ClaimedReport& report, ReportQueue& queue);

}  // namespace verify
