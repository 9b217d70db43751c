// The report queue over the backend's SQLite file (the service may be running on it meanwhile).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/verify/report_queue.h"

namespace backend::storage {
class Database;
}

namespace verify {

class SqliteReportQueue final : public ReportQueue {
 public:
  // Opens an existing backend database (never creates one); throws std::runtime_error saying why not.
  SqliteReportQueue(const std::filesystem::path& file, std::string checker);
  ~SqliteReportQueue() override;
  std::vector<ClaimedReport> Claim(int limit) override;
  bool RoundCounted(const std::string& board, const std::string& round, std::int64_t id) override;
  bool Settle(std::int64_t id, bool verified, const std::string& reason, const std::string& round) override;

 private:
  std::unique_ptr<backend::storage::Database> db_;
  std::string checker_;
};

}  // namespace verify
