// The verifier's work: claim reports a few at a time, check each, settle it, print one line per
// report ("verify: report=ID verified" or "verify: report=ID rejected: REASON").
#pragma once

#include <atomic>
#include <cstdio>

#include "app/verify/report_queue.h"

namespace verify {

// Checks until nothing is left to claim; the number of reports settled.
int VerifyPending(ReportQueue& queue, std::FILE* out);
// Checks, and waits `pollSeconds` whenever nothing is left, until `stop` is set.
void RunWorker(ReportQueue& queue, std::FILE* out, const std::atomic<bool>& stop, double pollSeconds);

}  // namespace verify
