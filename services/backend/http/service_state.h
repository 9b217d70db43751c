// What every request handler shares: the one database connection (handlers run on the server's
// worker threads, so each one holds the lock for its whole database work) and the signing key.
#pragma once

#include "services/backend/storage/sqlite.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace backend::http {

class ServiceState {
 public:
  ServiceState(const std::filesystem::path& db_file, std::string signing_key);

  template <class Work>
  decltype(auto) WithDatabase(Work&& work) {
    std::lock_guard lock(mutex_);
    return std::forward<Work>(work)(db_);
  }
  std::string_view SigningKey() const { return signing_key_; }

 private:
  std::mutex mutex_;
  storage::Database db_;
  const std::string signing_key_;
};

}  // namespace backend::http
