// The leaderboard endpoints' work, kept apart from the HTTP library: each function takes what the
// route extracted (the authenticated player, the board id from the path, the body or query text)
// and gives the status and JSON body to send. The route file only registers and forwards.
#pragma once

#include "services/backend/storage/database.h"
#include "services/backend/storage/user_store.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace backend::leaderboards {

using Json = nlohmann::ordered_json;

struct Reply {
  int status = 200;
  Json body;
};

inline constexpr std::int64_t kDefaultListLimit = 10;
inline constexpr std::int64_t kMaxListLimit = 100;

// A board id is 1 to 64 characters of letters, digits, '.', '_' and '-' ("switchback.best").
bool ValidBoardId(std::string_view id);

// POST /leaderboards/<id>/scores with {"value": N}: N a JSON integer from 0 to max_value (what a
// round can score). A body that names a user ("user_id") other than the token's player is refused
// (403). In two steps, so that the check runs before the write is queued: CheckReport gives the
// refusal, or nothing with `value` set; RecordReport keeps the value and answers with the player's
// best and rank.
// With a verified board the body also carries "replay": the replay file of the round that made
// the score, in unpadded base64url. Such a report is kept as pending (RecordPendingReport) until
// switchback-verify has played the replay again; without one it is refused.
struct CheckedReport {
  std::int64_t value = 0;
  std::string replay;  // the decoded bytes; empty when none came
};
inline constexpr std::size_t kMaxReplayBytes = 256 * 1024;
std::optional<Reply> CheckVerifiedReport(const storage::UserRow& player, std::string_view board,
                                         std::string_view body, std::int64_t max_value,
                                         CheckedReport& report);
Reply RecordPendingReport(storage::Database& db, const storage::UserRow& player, std::string_view board,
                          const CheckedReport& report);
// The player's own report still waiting on a board, as the list shows it ({"value", "status"}), or
// null.
Json OpenReportOf(storage::Database& db, std::string_view board, std::int64_t user_id);

std::optional<Reply> CheckReport(const storage::UserRow& player, std::string_view board,
                                 std::string_view body, std::int64_t max_value, std::int64_t& value);
Reply RecordReport(storage::Database& db, const storage::UserRow& player, std::string_view board,
                   std::int64_t value);
// Both steps on one connection.
Reply ReportScore(storage::Database& db, const storage::UserRow& player, std::string_view board,
                  std::string_view body, std::int64_t max_value);

// GET /leaderboards/<id>?limit=N: the top N (default 10, 1..100) entries, best first. `limit` is the
// query value as sent, or nothing when the query has none.
Reply ListScores(storage::Database& db, std::string_view board, std::optional<std::string_view> limit);

// The value of `name` in a query text ("limit=5&x=1"), as sent; nothing when it is absent.
std::optional<std::string_view> QueryValue(std::string_view query, std::string_view name);

}  // namespace backend::leaderboards
