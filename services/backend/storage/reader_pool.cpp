/*
 * Lends database connections to concurrent reads and opens them only on demand. Take prefers an
 * idle connection, else opens one under the limit, else waits; the lease's destructor gives it
 * back and wakes a waiter. The mutex guards the idle list and the open count.
 */
#include "services/backend/storage/reader_pool.h"

#include "services/backend/storage/database_file.h"

#include <utility>

namespace backend::storage {

ReaderPool::ReaderPool(DatabaseLocation location, std::size_t limit, DatabaseOptions options)
    : location_(std::move(location)), limit_(limit), options_(options) {}

ReaderPool::Lease::~Lease() {
  pool_.Give(std::move(db_));
}

ReaderPool::Lease ReaderPool::Take() {
  {
    std::unique_lock lock(mutex_);
    const bool free =
        freed_.wait_for(lock, kWait, [this] { return !idle_.empty() || limit_ == 0 || open_ < limit_; });
    if (!free) throw BusyError("every database connection for reads is in use");
    if (!idle_.empty()) {
      auto db = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(db));
    }
    // Counted before connecting, so the slow connect runs unlocked without others overshooting the
    // limit.
    ++open_;
  }
  try {
    return Lease(*this, ConnectDatabase(location_, options_));
  } catch (...) {
    std::lock_guard lock(mutex_);
    --open_;
    freed_.notify_one();
    throw;
  }
}

void ReaderPool::Give(std::unique_ptr<Database> db) {
  {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(db));
  }
  freed_.notify_one();
}

}  // namespace backend::storage
