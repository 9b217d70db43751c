/*
 * Checks score reports and builds the replies of the leaderboard endpoints. A report first passes
 * a check that needs no database and gives either a refusal or the accepted values; a second step
 * then stores it, straight on the board or with its replay as pending. The storing steps repeat
 * none of the checks, so they must be given only values that passed. Refusals share one JSON
 * shape, with success false and a message.
 */
#include "services/backend/leaderboards/leaderboard_requests.h"

#include "services/backend/auth/crypto.h"
#include "services/backend/http/json_limits.h"
#include "services/backend/http/strict_json.h"
#include "services/backend/service_clock.h"
#include "services/backend/storage/leaderboard_store.h"
#include "services/backend/storage/score_report_store.h"

#include <charconv>
#include <chrono>
#include <limits>

namespace backend::leaderboards {
namespace {

Reply Failure(int status, std::string_view message) {
  return {status, Json{{"success", false}, {"message", message}}};
}

// The whole text must be a number: from_chars stops at the first other character, so "5x" fails
// the end check, while "", " 5" and "+5" give an error. 0 and 101 parse but fall outside the
// range.
std::optional<std::int64_t> ParseLimit(std::string_view text) {
  std::int64_t limit = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), limit);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (limit < 1 || limit > kMaxListLimit) return std::nullopt;
  return limit;
}

// The named user of a body, when it names one: "user_id" as a number or as decimal text.
std::optional<std::int64_t> NamedUser(const Json& body, bool& malformed) {
  const auto member = body.find("user_id");
  if (member == body.end() || member->is_null()) return std::nullopt;
  if (member->is_number_integer()) return member->get<std::int64_t>();
  if (member->is_string()) {
    const std::string text = member->get<std::string>();
    std::int64_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (error == std::errc() && end == text.data() + text.size()) return id;
  }
  // Tells an unreadable user_id, such as "12a", 3.5 or true, from an absent or null one, since
  // both return nothing.
  malformed = true;
  return std::nullopt;
}

}  // namespace

bool ValidBoardId(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  for (const char c : id) {
    // Spelled-out ranges keep the test to ASCII whatever the locale; a slash, a space or a byte of
    // a UTF-8 sequence is refused.
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter && c != '.' && c != '_' && c != '-') return false;
  }
  return true;
}

// Gives the first refusal found, going from board id to body syntax, user and value. score is
// written before its range is tested, so it may hold a refused number: use it only when nothing is
// returned.
std::optional<Reply> CheckReport(const storage::UserRow& player, std::string_view board,
                                 std::string_view body_text, std::int64_t max_value, std::int64_t& score) {
  if (!ValidBoardId(board)) return Failure(404, "Leaderboard not found");
  if (const auto problem = http::JsonTextProblem(body_text, http::kMaxBodyDepth))
    return Failure(400, *problem);
  auto parsed = http::ParseStrictJson(body_text);
  if (parsed.problem) return Failure(400, *parsed.problem);
  const Json body = std::move(parsed.value);
  if (body.is_discarded() || !body.is_object()) return Failure(400, "Request body must be a JSON object");
  bool malformed = false;
  const auto named = NamedUser(body, malformed);
  if (malformed) return Failure(400, "user_id must be a user id");
  // Only a check: the score is stored under player.id whether or not the body names a user.
  if (named && *named != player.id) return Failure(403, "A score can only be reported for yourself");
  const auto value = body.find("value");
  if (value == body.end()) return Failure(400, "value is missing");
  // Integers only: 12.0 and "12" are refused like 12.5, and so is anything below 0 or above what a
  // round can score.
  const auto out_of_range = [&] {
    return Failure(400, "value must be a whole number from 0 to " + std::to_string(max_value));
  };
  // The parser keeps non-negative integers as unsigned. 9223372036854775808 is one past the signed
  // maximum and would turn negative in the conversion below, so it is refused while still
  // unsigned.
  if (!value->is_number_integer() ||
      (value->is_number_unsigned() &&
       value->get<std::uint64_t>() > std::uint64_t{std::numeric_limits<std::int64_t>::max()}))
    return out_of_range();
  score = value->get<std::int64_t>();
  if (score < 0 || score > max_value) return out_of_range();
  return std::nullopt;
}

Reply RecordReport(storage::Database& db, const storage::UserRow& player, std::string_view board,
                   std::int64_t value) {
  const auto outcome =
      storage::LeaderboardStore(db).Report(board, player.id, value, UnixSeconds(ServiceNow(db)));
  return {200, Json{{"success", true},
                    {"message", "Score reported"},
                    {"result", Json{{"value", outcome.best}, {"rank", outcome.rank}}}}};
}

Reply ReportScore(storage::Database& db, const storage::UserRow& player, std::string_view board,
                  std::string_view body, std::int64_t max_value) {
  std::int64_t value = 0;
  if (auto refusal = CheckReport(player, board, body, max_value, value)) return std::move(*refusal);
  return RecordReport(db, player, board, value);
}

std::optional<Reply> CheckVerifiedReport(const storage::UserRow& player, std::string_view board,
                                         std::string_view body_text, std::int64_t max_value,
                                         CheckedReport& report) {
  if (auto refusal = CheckReport(player, board, body_text, max_value, report.value)) return refusal;
  // CheckReport has read the body as a JSON object already.
  const Json body = Json::parse(body_text, nullptr, false);
  const auto replay = body.find("replay");
  if (replay == body.end() || !replay->is_string())
    return Failure(400, "A score needs the replay of the round that made it (\"replay\")");
  const std::string& text = replay->get_ref<const std::string&>();
  // The text length is tested first, so oversized text is never decoded. 262144 bytes take 349526
  // characters unpadded and the bound is 349525 + 4 = 349529; that slack is why the decoded size
  // is tested again.
  if (text.size() > kMaxReplayBytes * 4 / 3 + 4 || !crypto::Base64UrlDecode(text, report.replay) ||
      report.replay.empty() || report.replay.size() > kMaxReplayBytes)
    return Failure(400, "replay must be a replay file in base64url, at most 256 KiB");
  return std::nullopt;
}

Reply RecordPendingReport(storage::Database& db, const storage::UserRow& player, std::string_view board,
                          const CheckedReport& report) {
  // Nothing goes on the board here, so the answer carries the report's id and a status instead of
  // a rank.
  const std::int64_t id = storage::ScoreReportStore(db).Add(board, player.id, report.value, report.replay,
                                                            UnixSeconds(ServiceNow(db)));
  return {200, Json{{"success", true},
                    {"message", "Score pending verification"},
                    {"result", Json{{"value", report.value}, {"status", "pending"}, {"report", id}}}}};
}

Json OpenReportOf(storage::Database& db, std::string_view board, std::int64_t user_id) {
  const auto open = storage::ScoreReportStore(db).OpenReportOf(board, user_id);
  if (!open) return nullptr;
  return Json{{"value", open->value}, {"status", "pending"}};
}

// Walks the pairs from the left and returns the first match. In "x=1&limit=5" the first '&' is at
// 3, so four characters are dropped and the next pair gives "5" for limit. Nothing is
// percent-decoded, and the result points into query's text, which must outlive it.
std::optional<std::string_view> QueryValue(std::string_view query, std::string_view name) {
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const auto eq = pair.find('=');
    // A name without '=' counts as present with an empty value, which ListScores refuses as a
    // limit instead of using the default.
    if (pair.substr(0, eq) == name)
      return eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

Reply ListScores(storage::Database& db, std::string_view board, std::optional<std::string_view> limit_text) {
  if (!ValidBoardId(board)) return Failure(404, "Leaderboard not found");
  std::int64_t limit = kDefaultListLimit;
  if (limit_text) {
    const auto parsed = ParseLimit(*limit_text);
    if (!parsed) return Failure(400, "limit must be a whole number from 1 to 100");
    limit = *parsed;
  }
  // Starts as an array so that a board without entries gives [] and not null.
  Json result = Json::array();
  for (const auto& entry : storage::LeaderboardStore(db).Top(board, limit)) {
    result.push_back(Json{{"rank", entry.rank},
                          {"user_id", std::to_string(entry.user_id)},
                          {"display_name", entry.display_name},
                          {"value", entry.value},
                          {"formatted_value", std::to_string(entry.value)},
                          {"date", FormatUtcDate(TimePoint(std::chrono::seconds(entry.reached_at)))}});
  }
  return {200, Json{{"success", true}, {"message", ""}, {"result", result}}};
}

}  // namespace backend::leaderboards
