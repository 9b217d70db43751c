// Reported scores waiting for their check. A report with the replay of the round that made it is
// kept here as pending; a verifier (switchback-verify) claims pending reports, plays their replays
// again and marks each verified (the score then goes on the board, leaderboard_store.h) or rejected
// with a reason. The board itself only ever holds verified scores.
#pragma once

#include "services/backend/storage/database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace backend::storage {

enum class ReportStatus { Pending, Checking, Verified, Rejected };
std::string_view StatusName(ReportStatus status);

struct ScoreReport {
  std::int64_t id = 0;
  std::string board;
  std::int64_t user_id = 0;
  std::int64_t value = 0;
  std::string replay;  // the replay file's bytes
  ReportStatus status = ReportStatus::Pending;
  std::string reason;  // why it was rejected
  std::int64_t reported_at = 0;
};

class ScoreReportStore {
 public:
  explicit ScoreReportStore(Database& db) : db_(db) {}

  // Keeps a report as pending; its id.
  std::int64_t Add(std::string_view board, std::int64_t user_id, std::int64_t value, std::string_view replay,
                   std::int64_t now);
  // Takes up to `limit` pending reports (and any whose checker claimed them longer than
  // `stale_seconds` ago and never answered) for `checker`, oldest first: one UPDATE, so two
  // checkers never take the same report.
  std::vector<ScoreReport> Claim(std::string_view checker, int limit, std::int64_t now,
                                 std::int64_t stale_seconds);
  // The claimed report's verdict. A verified one goes on its board in the same transaction.
  // False when the report is not (any longer) claimed by `checker`.
  // `round` names the round the replay is of (its seed), so one round counts on a board only once.
  bool Settle(std::int64_t id, std::string_view checker, bool verified, std::string_view reason,
              std::string_view round, std::int64_t now);
  // Whether another verified report on the board was made by the same round.
  bool RoundCountedElsewhere(std::string_view board, std::string_view round, std::int64_t id);
  // The player's newest report on a board that is not yet verified or rejected (shown as pending).
  std::optional<ScoreReport> OpenReportOf(std::string_view board, std::int64_t user_id);
  std::optional<ScoreReport> Find(std::int64_t id);
  // Every report of a board, newest first (the admin's view).
  std::vector<ScoreReport> OfBoard(std::string_view board);

 private:
  Database& db_;
};

// The table, for the schema and its upgrade from version 3.
inline constexpr const char* kScoreReportSchema = R"sql(
CREATE TABLE IF NOT EXISTS score_reports (
  id          INTEGER PRIMARY KEY AUTOINCREMENT,
  board       TEXT NOT NULL,
  user_id     INTEGER NOT NULL REFERENCES users(id),
  value       INTEGER NOT NULL CHECK (value >= 0),
  replay      BLOB NOT NULL,
  status      TEXT NOT NULL DEFAULT 'pending' CHECK (status IN ('pending', 'checking', 'verified', 'rejected')),
  reason      TEXT NOT NULL DEFAULT '',
  reported_at INTEGER NOT NULL,
  claimed_by  TEXT,
  claimed_at  INTEGER,
  settled_at  INTEGER,
  round       TEXT
);
CREATE INDEX IF NOT EXISTS score_reports_open ON score_reports (status, id);
CREATE INDEX IF NOT EXISTS score_reports_by_player ON score_reports (board, user_id, id);
CREATE INDEX IF NOT EXISTS score_reports_by_round ON score_reports (board, round);
)sql";

}  // namespace backend::storage
