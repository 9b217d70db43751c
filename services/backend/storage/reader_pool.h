// The service's read connections. On an SQLite file a reader costs little and readers never wait for
// each other, so there are as many as reads ever ran at once; on a database server every connection
// is a server process, so there are at most as many as the setting allows and a read waits (briefly)
// for one to come free. A connection the server dropped stays in the pool: it connects again by
// itself on its next use.
#pragma once

#include "services/backend/storage/database.h"
#include "services/backend/storage/database_location.h"
#include "services/backend/storage/sqlite.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace backend::storage {

class ReaderPool {
 public:
  // limit: most connections open at once, 0 for no limit. options: for an SQLite file.
  ReaderPool(DatabaseLocation location, std::size_t limit, DatabaseOptions options);
  ReaderPool(const ReaderPool&) = delete;
  ReaderPool& operator=(const ReaderPool&) = delete;

  // A connection lent for one read and handed back when the lease ends.
  class Lease {
   public:
    Lease(ReaderPool& pool, std::unique_ptr<Database> db) : pool_(pool), db_(std::move(db)) {}
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Database& operator*() const { return *db_; }

   private:
    ReaderPool& pool_;
    std::unique_ptr<Database> db_;
  };

  // An idle connection, or a new one while under the limit; waits for one to come free otherwise.
  // BusyError when none comes free in a few seconds; UnavailableError when a new one cannot connect.
  Lease Take();

  // How long a read waits for a connection before it is answered "busy".
  static constexpr std::chrono::seconds kWait{5};

 private:
  void Give(std::unique_ptr<Database> db);

  const DatabaseLocation location_;
  const std::size_t limit_;
  const DatabaseOptions options_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<Database>> idle_;
  std::size_t open_ = 0;  // lent and idle
};

}  // namespace backend::storage
