#include "services/backend/storage/write_queue.h"

#include "services/backend/storage/wal_checkpointer.h"

#include "engine/core/log.h"
#include "services/backend/metrics/backend_metrics.h"

#include <algorithm>

namespace backend::storage {
namespace {

// A checkpoint once the journal holds this many pages (16 MiB): a busy group commit writes hundreds.
constexpr int kCheckpointFrames = 4096;

class SqliteGroupStore final : public GroupStore {
 public:
  SqliteGroupStore(const std::filesystem::path& file, std::chrono::milliseconds busy_timeout)
      : db_(file, DatabaseOptions{busy_timeout, true}), checkpointer_(file, kCheckpointFrames) {
    db_.OnCommit([this](int frames) { checkpointer_.Nudge(frames); });
  }
  ~SqliteGroupStore() override { db_.OnCommit(nullptr); }

  Database& Connection() override { return db_; }
  // Immediate, so that a booking reads and writes the balance under the same write lock.
  // Prepared once and kept by the connection: these run for every write.
  void Begin() override { db_.Prepare("BEGIN IMMEDIATE").Run(); }
  void MarkWrite() override { db_.Prepare("SAVEPOINT job").Run(); }
  void KeepWrite() override { db_.Prepare("RELEASE job").Run(); }
  bool UndoWrite() noexcept override {
    // SQLite ends the whole transaction by itself on some errors (a full disk, an I/O error).
    if (db_.InAutocommit()) return false;
    try {
      db_.Prepare("ROLLBACK TO job").Run();
      db_.Prepare("RELEASE job").Run();
    } catch (const StorageError&) {
      Abandon();
      return false;
    }
    return true;
  }
  void Commit() override { db_.Prepare("COMMIT").Run(); }
  void Abandon() noexcept override {
    try {
      if (!db_.InAutocommit()) db_.ExecuteScript("ROLLBACK");
    } catch (const StorageError&) {
      // Nothing is left to roll back.
    }
  }
  std::size_t MaxGroup() const override { return WriteQueue::kMaxGroup; }

 private:
  SqliteDatabase db_;
  WalCheckpointer checkpointer_;
};

}  // namespace

std::unique_ptr<GroupStore> OpenSqliteGroupStore(const std::filesystem::path& file,
                                                 std::chrono::milliseconds busy_timeout) {
  return std::make_unique<SqliteGroupStore>(file, busy_timeout);
}

namespace {

// A write the database ended to break a deadlock or a serialization conflict runs again, a few
// times: lock ordering keeps these rare, and each attempt started afresh.
constexpr int kMaxAttempts = 3;

bool MayRunAgain(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const ConflictError&) {
    return true;
  } catch (...) {
    return false;
  }
}

std::vector<std::unique_ptr<GroupStore>> OneStore(std::unique_ptr<GroupStore> store) {
  std::vector<std::unique_ptr<GroupStore>> stores;
  stores.push_back(std::move(store));
  return stores;
}

}  // namespace

WriteQueue::WriteQueue(std::unique_ptr<GroupStore> store) : WriteQueue(OneStore(std::move(store))) {}

WriteQueue::WriteQueue(std::vector<std::unique_ptr<GroupStore>> stores) : stores_(std::move(stores)) {
  if (stores_.empty()) throw StorageError("a write queue needs at least one writer");
  for (auto& store : stores_)
    threads_.emplace_back([this, &store = *store] { Loop(store); });
}

WriteQueue::WriteQueue(const std::filesystem::path& file, std::chrono::milliseconds busy_timeout)
    : WriteQueue(OpenSqliteGroupStore(file, busy_timeout)) {}

WriteQueue::~WriteQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& thread : threads_)
    thread.join();
}

void WriteQueue::Submit(Work work, Done done) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back({std::move(work), std::move(done), nullptr, std::chrono::steady_clock::now()});
  }
  Metrics().WritesQueued(1);
  wake_.notify_one();
}

void WriteQueue::Drain() {
  std::unique_lock lock(mutex_);
  drained_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
}

void WriteQueue::Loop(GroupStore& store) {
  const std::size_t max_group = std::min(store.MaxGroup(), kMaxGroup);
  std::vector<Job> group;
  Tally tally;
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty() && stopping_) return;
    // Everything in flight joins this commit, up to the store's group size: the writes that queued
    // while the last one synced.
    const auto end = queue_.begin() + static_cast<std::ptrdiff_t>(std::min(queue_.size(), max_group));
    group.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(end));
    queue_.erase(queue_.begin(), end);
    ++running_;
    // Another writer takes what is left.
    if (!queue_.empty()) wake_.notify_one();
    lock.unlock();
    const auto started = std::chrono::steady_clock::now();
    RunGroup(store, group);
    CountCommit(group, std::chrono::steady_clock::now() - started);
    for (auto& job : group)
      job.done(job.failure);
    Metrics().WritesQueued(-static_cast<std::int64_t>(group.size()));
    Count(group, tally);
    group.clear();
    lock.lock();
    --running_;
    if (queue_.empty() && running_ == 0) drained_.notify_all();
  }
}

void WriteQueue::Count(const std::vector<Job>& group, Tally& tally) {
  // One line every ten seconds while writes come (per writer): how many shared a commit, and how
  // long a write waited from its queueing to its answer.
  constexpr auto kEvery = std::chrono::seconds(10);
  const auto now = std::chrono::steady_clock::now();
  if (tally.commits == 0) tally.since = now;  // the window opens with the first commit after a quiet time
  for (const auto& job : group) {
    const double waited = std::chrono::duration<double, std::milli>(now - job.queued_at).count();
    tally.waited_ms += waited;
    tally.longest_ms = std::max(tally.longest_ms, waited);
  }
  tally.writes += group.size();
  tally.commits += 1;
  tally.largest = std::max(tally.largest, group.size());
  if (now - tally.since < kEvery) return;
  engine::log::Info(
      "group commit: {} writes in {} commits over {:.0f} s ({:.1f} a commit, {} at most); a write waited "
      "{:.1f} ms "
      "on average, {:.1f} ms at most",
      tally.writes, tally.commits, std::chrono::duration<double>(now - tally.since).count(),
      static_cast<double>(tally.writes) / static_cast<double>(tally.commits), tally.largest,
      tally.waited_ms / static_cast<double>(tally.writes), tally.longest_ms);
  tally = Tally{};
}

void WriteQueue::CountCommit(const std::vector<Job>& group, std::chrono::steady_clock::duration took) {
  if (!Metrics().Enabled()) return;
  std::size_t busy = 0;
  std::size_t failed = 0;
  for (const auto& job : group) {
    if (!job.failure) continue;
    // Only the database's own failures count here; a write its handler refused is no database error.
    try {
      std::rethrow_exception(job.failure);
    } catch (const BusyError&) {
      ++busy;
    } catch (const StorageError&) {
      ++failed;
    } catch (...) {
    }
  }
  Metrics().Committed(group.size(), took, busy, failed);
}

void WriteQueue::RunGroup(GroupStore& store, std::vector<Job>& group) {
  // Each retry leaves out at least the write that failed, or spends one of a conflicting write's
  // few attempts, so this ends.
  while (!TryGroup(store, group)) {
  }
}

bool WriteQueue::TryGroup(GroupStore& store, std::vector<Job>& group) {
  if (std::all_of(group.begin(), group.end(), [](const Job& job) { return job.failure != nullptr; }))
    return true;
  try {
    store.Begin();
  } catch (...) {
    for (auto& job : group) {
      if (!job.failure) job.failure = std::current_exception();
    }
    return true;
  }
  for (auto& job : group) {
    if (job.failure) continue;
    try {
      store.MarkWrite();
      job.work(store.Connection());
      store.KeepWrite();
    } catch (...) {
      job.failure = std::current_exception();
      const bool again = MayRunAgain(job.failure) && ++job.attempts < kMaxAttempts;
      if (again) job.failure = nullptr;
      if (!store.UndoWrite() || again) {
        // The writes before this one went with the transaction: run them again without it.
        store.Abandon();
        return false;
      }
    }
  }
  try {
    store.Commit();
  } catch (...) {
    const auto failure = std::current_exception();
    store.Abandon();
    for (auto& job : group) {
      if (!job.failure) job.failure = failure;
    }
  }
  return true;
}

}  // namespace backend::storage
