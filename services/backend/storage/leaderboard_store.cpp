#include "services/backend/storage/leaderboard_store.h"

#include <limits>

namespace backend::storage {
namespace {

// Rows ahead of (value, reached_at, user_id) on a board, in the board's order.
std::int64_t RankOf(Database& db, std::string_view board, std::int64_t value, std::int64_t reached_at,
                    std::int64_t user_id) {
  // Example: users 3 and 7 both reached 50 at time 100, and user 9 has 80. For user 7 the count is
  // 2, user 9 by value and user 3 by the lower id, so the rank is 3.
  auto statement = db.Prepare(
      "SELECT COUNT(*) FROM leaderboard_scores WHERE board = ?1 AND (value > ?2 OR (value = ?2 AND "
      "(reached_at < ?3 OR (reached_at = ?3 AND user_id < ?4))))");
  statement.Bind(1, board).Bind(2, value).Bind(3, reached_at).Bind(4, user_id);
  return statement.Step() ? statement.Int(0) + 1 : 1;
}

}  // namespace

ReportOutcome LeaderboardStore::Report(std::string_view board, std::int64_t user_id, std::int64_t value,
                                       std::int64_t now) {
  // One statement keeps the higher value (and when it was reached), so the report is atomic without
  // a transaction of its own: it runs inside the service's group commit or alone.
  ReportOutcome outcome;
  // Must be read before the write, which may overwrite the old best that improved is judged
  // against.
  const auto stored = EntryOf(board, user_id);
  db_.Prepare(
         "INSERT INTO leaderboard_scores (board, user_id, value, reached_at) VALUES (?1, ?2, ?3, ?4) "
         "ON CONFLICT (board, user_id) DO UPDATE SET value = excluded.value, reached_at = "
         "excluded.reached_at "
         "WHERE excluded.value > leaderboard_scores.value")
      .Bind(1, board)
      .Bind(2, user_id)
      .Bind(3, value)
      .Bind(4, now)
      .Run();
  // Same strict comparison as in the upsert: an equal value is no improvement and keeps the
  // earlier reached_at.
  outcome.improved = !stored || value > stored->value;
  const auto entry = EntryOf(board, user_id);
  outcome.best = entry->value;
  outcome.rank = entry->rank;
  return outcome;
}

std::vector<LeaderboardEntry> LeaderboardStore::Top(std::string_view board,
                                                    std::optional<std::int64_t> limit) {
  auto statement = db_.Prepare(
      "SELECT s.user_id, u.username, s.value, s.reached_at FROM leaderboard_scores s "
      "JOIN users u ON u.id = s.user_id WHERE s.board = ?1 "
      "ORDER BY s.value DESC, s.reached_at ASC, s.user_id ASC LIMIT ?2");
  // No limit is the largest one: a negative LIMIT means none on SQLite only.
  statement.Bind(1, board).Bind(2, limit.value_or(std::numeric_limits<std::int64_t>::max()));
  std::vector<LeaderboardEntry> entries;
  while (statement.Step()) {
    LeaderboardEntry entry;
    entry.rank = static_cast<std::int64_t>(entries.size()) + 1;
    entry.user_id = statement.Int(0);
    entry.display_name = statement.Text(1);
    entry.value = statement.Int(2);
    entry.reached_at = statement.Int(3);
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::optional<LeaderboardEntry> LeaderboardStore::EntryOf(std::string_view board, std::int64_t user_id) {
  auto statement = db_.Prepare(
      "SELECT u.username, s.value, s.reached_at FROM leaderboard_scores s JOIN users u ON u.id = s.user_id "
      "WHERE s.board = ?1 AND s.user_id = ?2");
  statement.Bind(1, board).Bind(2, user_id);
  if (!statement.Step()) return std::nullopt;
  LeaderboardEntry entry;
  entry.user_id = user_id;
  entry.display_name = statement.Text(0);
  entry.value = statement.Int(1);
  entry.reached_at = statement.Int(2);
  entry.rank = RankOf(db_, board, entry.value, entry.reached_at, user_id);
  return entry;
}

}  // namespace backend::storage
