// Where the verifier finds reported scores and leaves its verdicts. One small interface, so the
// same checking runs against the backend's SQLite file today and another store later.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace verify {

struct ClaimedReport {
  std::int64_t id = 0;
  std::string board;
  std::int64_t userId = 0;
  std::int64_t value = 0;
  std::string replay;  // the replay file's bytes
};

class ReportQueue {
 public:
  virtual ~ReportQueue() = default;
  // Up to `limit` reports waiting for a check, now this checker's alone (several checkers can run
  // at once: none gets a report another holds).
  virtual std::vector<ClaimedReport> Claim(int limit) = 0;
  // Whether a verified report on `board` other than `id` came from the same round.
  virtual bool RoundCounted(const std::string& board, const std::string& round, std::int64_t id) = 0;
  // The verdict on a claimed report; a verified score goes on its board.
  // False when the claim was lost meanwhile (taken again as stale by another checker).
  virtual bool Settle(std::int64_t id, bool verified, const std::string& reason,
                      const std::string& round) = 0;
};

}  // namespace verify
