/*
 * Drives the checking: claim a batch, judge each report, settle it, and claim again until a claim
 * comes back empty. VerifyPending lets exceptions out to its caller, while RunWorker logs them and
 * goes on.
 */
#include "app/verify/verify_loop.h"

#include <chrono>
#include <thread>

#include "app/verify/report_check.h"
#include "engine/core/log.h"

namespace verify {

namespace {
// A batch is claimed at one moment, so the eighth report's claim ages through seven checks before
// its own begins.
constexpr int kClaimAtOnce = 8;
}  // namespace

int VerifyPending(ReportQueue& queue, std::FILE* out) {
  int settled = 0;
  for (;;) {
    const std::vector<ClaimedReport> claimed = queue.Claim(kClaimAtOnce);
    if (claimed.empty()) return settled;
    for (const ClaimedReport& report : claimed) {
      const ReportVerdict verdict = CheckReport(report, queue);
      if (!queue.Settle(report.id, verdict.verified, verdict.reason, verdict.round)) {
        std::fprintf(out, "verify: report=%lld left to the checker that holds it now\n",
                     static_cast<long long>(report.id));
        continue;
      }
      ++settled;
      if (verdict.verified)
        std::fprintf(out, "verify: report=%lld verified\n", static_cast<long long>(report.id));
      else
        std::fprintf(out, "verify: report=%lld rejected: %s\n", static_cast<long long>(report.id),
                     verdict.reason.c_str());
      std::fflush(out);
    }
  }
}

void RunWorker(ReportQueue& queue, std::FILE* out, const std::atomic<bool>& stop, double pollSeconds) {
  while (!stop.load()) {
    try {
      // A pass that settled something is followed by another at once. An empty pass or an
      // exception falls through to the wait, so a lasting failure does not spin.
      if (VerifyPending(queue, out) > 0) continue;
    } catch (const std::exception& e) {
      // A busy or briefly unreadable database: the reports stay claimed and are taken again later.
      engine::log::Warning("verify: {}", e.what());
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(pollSeconds);
    // Sleeps in 50 ms slices, so a stop request does not wait out a long poll time.
    while (!stop.load() && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace verify
