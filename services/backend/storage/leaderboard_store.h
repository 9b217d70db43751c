// Leaderboards: each player's best score per board. A board exists once somebody reported to it.
// Order on a board: the higher value first; on equal values the one reached earlier first, then the
// lower user id, so ranks never change by themselves.
#pragma once

#include "services/backend/storage/database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace backend::storage {

struct LeaderboardEntry {
  std::int64_t rank = 0;  // 1-based
  std::int64_t user_id = 0;
  std::string display_name;  // the player's user name
  std::int64_t value = 0;
  std::int64_t reached_at = 0;  // Unix seconds of the service clock when this best was reported
};

struct ReportOutcome {
  std::int64_t best = 0;  // the player's best on the board after the report
  std::int64_t rank = 0;
  bool improved = false;  // the report raised (or created) the player's best
};

class LeaderboardStore {
 public:
  explicit LeaderboardStore(Database& db) : db_(db) {}

  // Keeps `value` when it beats the player's stored best (or none is stored yet).
  ReportOutcome Report(std::string_view board, std::int64_t user_id, std::int64_t value, std::int64_t now);
  // The first `limit` entries, best first; all of them when `limit` is empty.
  std::vector<LeaderboardEntry> Top(std::string_view board, std::optional<std::int64_t> limit = std::nullopt);
  std::optional<LeaderboardEntry> EntryOf(std::string_view board, std::int64_t user_id);

 private:
  Database& db_;
};

// The table, for the schema and its upgrade from databases made before leaderboards existed.
inline constexpr const char* kLeaderboardSchema = R"sql(
CREATE TABLE IF NOT EXISTS leaderboard_scores (
  board      TEXT NOT NULL,
  user_id    INTEGER NOT NULL REFERENCES users(id),
  value      INTEGER NOT NULL CHECK (value >= 0),
  reached_at INTEGER NOT NULL,
  PRIMARY KEY (board, user_id)
);
CREATE INDEX IF NOT EXISTS leaderboard_order ON leaderboard_scores (board, value DESC, reached_at, user_id);
)sql";

}  // namespace backend::storage
