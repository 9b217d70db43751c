/*
 * Keeps score reports and moves them from pending through checking to verified or rejected. Add
 * stores a report, Claim hands a batch to one checker, and Settle records that checker's verdict
 * and passes a verified score to the leaderboard. The status and claimed_by columns carry the
 * state between these calls, so a verdict counts only while the claim still stands.
 */
#include "services/backend/storage/score_report_store.h"

#include "services/backend/storage/leaderboard_store.h"

namespace backend::storage {
namespace {

// Text that matches no other name reads as pending; the table's CHECK admits just the four known
// words.
ReportStatus StatusFrom(const std::string& text) {
  if (text == "checking") return ReportStatus::Checking;
  if (text == "verified") return ReportStatus::Verified;
  if (text == "rejected") return ReportStatus::Rejected;
  return ReportStatus::Pending;
}

// Row reads these columns by position, so a change in this order must be made there too.
constexpr const char* kColumns = "id, board, user_id, value, replay, status, reason, reported_at";

ScoreReport Row(const Statement& s) {
  ScoreReport r;
  r.id = s.Int(0);
  r.board = s.Text(1);
  r.user_id = s.Int(2);
  r.value = s.Int(3);
  r.replay = s.Blob(4);
  r.status = StatusFrom(s.Text(5));
  r.reason = s.Text(6);
  r.reported_at = s.Int(7);
  return r;
}

}  // namespace

std::string_view StatusName(ReportStatus status) {
  switch (status) {
    case ReportStatus::Pending:
      return "pending";
    case ReportStatus::Checking:
      return "checking";
    case ReportStatus::Verified:
      return "verified";
    case ReportStatus::Rejected:
      return "rejected";
  }
  return "pending";
}

std::int64_t ScoreReportStore::Add(std::string_view board, std::int64_t user_id, std::int64_t value,
                                   std::string_view replay, std::int64_t now) {
  // The status is left out, so the table's default makes the new report pending.
  auto insert = db_.Prepare(
      "INSERT INTO score_reports (board, user_id, value, replay, reported_at) VALUES (?1, ?2, ?3, ?4, ?5) "
      "RETURNING id");
  insert.Bind(1, board).Bind(2, user_id).Bind(3, value).BindBlob(4, replay).Bind(5, now);
  return InsertedId(insert);
}

std::vector<ScoreReport> ScoreReportStore::Claim(std::string_view checker, int limit, std::int64_t now,
                                                 std::int64_t stale_seconds) {
  // One statement picks and marks the rows, so it is atomic even outside a transaction and two
  // checkers on one file (or a shared server) never get the same report.
  auto statement = db_.Prepare(std::string("UPDATE score_reports SET status = 'checking', claimed_by = ?1, "
                                           "claimed_at = ?2 WHERE id IN (SELECT id FROM score_reports WHERE "
                                           "status = 'pending' OR (status = 'checking' AND claimed_at < ?3) "
                                           "ORDER BY id LIMIT ?4) RETURNING ") +
                               kColumns);
  // A claim goes stale strictly before the cutoff: with now 1000 and stale_seconds 60 the cutoff
  // is 940, so a claim made at 939 is taken over and one made at 940 is kept. ORDER BY in the
  // subquery decides which reports are taken, not the order in which RETURNING lists them.
  statement.Bind(1, checker).Bind(2, now).Bind(3, now - stale_seconds).Bind(4, limit);
  std::vector<ScoreReport> claimed;
  while (statement.Step())
    claimed.push_back(Row(statement));
  return claimed;
}

bool ScoreReportStore::Settle(std::int64_t id, std::string_view checker, bool verified,
                              std::string_view reason, std::string_view round, std::int64_t now) {
  Transaction transaction(db_);
  auto statement = db_.Prepare(
      "UPDATE score_reports SET status = ?1, reason = ?2, settled_at = ?3, round = ?6 WHERE id = ?4 AND "
      "status = 'checking' AND claimed_by = ?5 RETURNING board, user_id, value");
  statement.Bind(1, verified ? "verified" : "rejected")
      .Bind(2, reason)
      .Bind(3, now)
      .Bind(4, id)
      .Bind(5, checker)
      .Bind(6, round);
  // No row means the id is unknown, the report is already settled, or another checker has since
  // claimed it. A repeated verdict therefore ends here and cannot report the score to the board
  // twice.
  if (!statement.Step()) return false;
  const std::string board = statement.Text(0);
  const std::int64_t user = statement.Int(1);
  const std::int64_t value = statement.Int(2);
  // Runs the UPDATE to its end before the leaderboard write and the commit; the returned values
  // were copied out above.
  while (statement.Step()) {
  }
  if (verified) LeaderboardStore(db_).Report(board, user, value, now);
  transaction.Commit();
  return true;
}

// Only verified reports count, and the report's own id is left out so that it cannot match itself.
// Reports not yet settled have a NULL round, which equals nothing in SQL.
bool ScoreReportStore::RoundCountedElsewhere(std::string_view board, std::string_view round,
                                             std::int64_t id) {
  auto statement = db_.Prepare(
      "SELECT 1 FROM score_reports WHERE board = ?1 AND round = ?2 AND status = 'verified' AND id != ?3 "
      "LIMIT 1");
  statement.Bind(1, board).Bind(2, round).Bind(3, id);
  return statement.Step();
}

// The highest value wins and the larger id breaks a tie: of open reports worth 50 (id 9) and 80
// (id 4), the one worth 80 is returned.
std::optional<ScoreReport> ScoreReportStore::OpenReportOf(std::string_view board, std::int64_t user_id) {
  auto statement = db_.Prepare(std::string("SELECT ") + kColumns +
                               " FROM score_reports WHERE board = ?1 AND user_id = ?2 AND status IN "
                               "('pending', 'checking') ORDER BY value DESC, id DESC LIMIT 1");
  statement.Bind(1, board).Bind(2, user_id);
  if (!statement.Step()) return std::nullopt;
  return Row(statement);
}

std::optional<ScoreReport> ScoreReportStore::Find(std::int64_t id) {
  auto statement = db_.Prepare(std::string("SELECT ") + kColumns + " FROM score_reports WHERE id = ?1");
  statement.Bind(1, id);
  if (!statement.Step()) return std::nullopt;
  return Row(statement);
}

std::vector<ScoreReport> ScoreReportStore::OfBoard(std::string_view board) {
  auto statement = db_.Prepare(std::string("SELECT ") + kColumns +
                               " FROM score_reports WHERE board = ?1 ORDER BY id DESC");
  statement.Bind(1, board);
  std::vector<ScoreReport> reports;
  while (statement.Step())
    reports.push_back(Row(statement));
  return reports;
}

}  // namespace backend::storage
