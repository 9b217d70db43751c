/*
 * Carries claims and verdicts between the checker and the backend's score report store. Each call
 * builds a short-lived store over the one open database, and the checker name given at
 * construction goes with both Claim and Settle, so the store can tell whose claim it is settling.
 */
#include "app/verify/sqlite_report_queue.h"

#include <stdexcept>

#include "services/backend/service_clock.h"
#include "services/backend/storage/database_file.h"
#include "services/backend/storage/score_report_store.h"
#include "services/backend/storage/sqlite.h"

namespace verify {

namespace {
// A claim older than this was left by a checker that stopped: it is taken again.
constexpr std::int64_t kStaleClaimSeconds = 300;
}  // namespace

SqliteReportQueue::SqliteReportQueue(const std::filesystem::path& file, std::string checker)
    : checker_(std::move(checker)) {
  if (!std::filesystem::exists(file)) throw std::runtime_error("no backend database at " + file.string());
  backend::storage::OpenedDatabase opened = backend::storage::OpenBackendDatabase(file);
  db_ = std::move(opened.db);
}

// Defined here, where Database is a complete type; the header has just a forward declaration, with
// which unique_ptr could not delete it.
SqliteReportQueue::~SqliteReportQueue() = default;

std::vector<ClaimedReport> SqliteReportQueue::Claim(int limit) {
  backend::storage::ScoreReportStore store(*db_);
  const std::int64_t now = backend::UnixSeconds(backend::ServiceNow(*db_));
  std::vector<ClaimedReport> out;
  // A claim made at second 1000 counts as stale at 1301, and another checker may then take it.
  for (auto& report : store.Claim(checker_, limit, now, kStaleClaimSeconds))
    out.push_back({report.id, report.board, report.user_id, report.value, std::move(report.replay)});
  return out;
}

bool SqliteReportQueue::RoundCounted(const std::string& board, const std::string& round, std::int64_t id) {
  return backend::storage::ScoreReportStore(*db_).RoundCountedElsewhere(board, round, id);
}

bool SqliteReportQueue::Settle(std::int64_t id, bool verified, const std::string& reason,
                               const std::string& round) {
  return backend::storage::ScoreReportStore(*db_).Settle(id, checker_, verified, reason, round,
                                                         backend::UnixSeconds(backend::ServiceNow(*db_)));
}

}  // namespace verify
