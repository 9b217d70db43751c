// The service's writers. Handlers hand them their writes and go on serving; a writer runs whatever
// has queued up, up to its store's group size, as one transaction (each write in its own savepoint,
// so one failure undoes only that write) and commits it durably before any of those writes is
// answered; nothing is acknowledged before its commit returned.
//
// SQLite has one writer whose groups are as large as the queue: under load every write in flight
// shares one commit and one disk flush. PostgreSQL has a pool of writers, each on its own connection,
// each write its own transaction: the server already shares a flush among commits that arrive
// together, and a transaction holding players' row locks must stay short (a group of many players'
// writes would hold all their rows until its commit, and two nodes' groups taking the same players in
// another order would deadlock).
//
// The batching loop knows a store only through GroupStore, the steps a group commit needs; SQLite's
// steps are in write_queue.cpp, PostgreSQL's in postgres/postgres_writer.cpp.
#pragma once

#include "services/backend/storage/database.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

namespace backend::storage {

// One store's side of a group commit. The writer thread alone calls it.
class GroupStore {
 public:
  virtual ~GroupStore() = default;
  // The connection the writes run on.
  virtual Database& Connection() = 0;
  // Opens the group's transaction, holding the store's write lock.
  virtual void Begin() = 0;
  // Before each write: the point its failure returns to.
  virtual void MarkWrite() = 0;
  // After a write that succeeded: it stays in the group.
  virtual void KeepWrite() = 0;
  // After a write that threw: undoes what it changed, or gives false when the store has ended the
  // whole transaction by itself (the group's earlier writes are then gone too).
  virtual bool UndoWrite() noexcept = 0;
  // Commits; on the disk when it returns.
  virtual void Commit() = 0;
  // Rolls back whatever is still open (after a failed commit).
  virtual void Abandon() noexcept = 0;
  // Largest number of writes that share one commit.
  virtual std::size_t MaxGroup() const = 0;
};

// The group store over one SQLite connection with synchronous=FULL.
std::unique_ptr<GroupStore> OpenSqliteGroupStore(const std::filesystem::path& file,
                                                 std::chrono::milliseconds busy_timeout);

class WriteQueue {
 public:
  // A write: runs on the writer thread inside the group's transaction.
  using Work = std::function<void(Database&)>;
  // Runs on the writer thread once the write's fate is known: nullptr when its commit is durable,
  // otherwise what the write threw (its changes undone) or why the commit failed (BusyError,
  // StorageError). It must be quick: hand the answer on, do not work here.
  using Done = std::function<void(std::exception_ptr failure)>;

  explicit WriteQueue(std::unique_ptr<GroupStore> store);
  // One writer thread per store.
  explicit WriteQueue(std::vector<std::unique_ptr<GroupStore>> stores);
  // busy_timeout: how long the writer waits for a lock held by another process before the waiting
  // writes fail with BusyError.
  WriteQueue(const std::filesystem::path& file, std::chrono::milliseconds busy_timeout);
  // Finishes every write queued so far, then stops.
  ~WriteQueue();
  WriteQueue(const WriteQueue&) = delete;
  WriteQueue& operator=(const WriteQueue&) = delete;

  // Queues work for the next group commit and returns at once; done tells its fate.
  void Submit(Work work, Done done);
  // Returns once every write queued so far has been told its fate.
  void Drain();

  // Submit, waiting on the calling thread: work's result once its commit is durable; rethrows what
  // work threw (its changes undone), or BusyError / StorageError when the commit failed.
  template <class Fn>
  auto Run(Fn&& work) -> std::invoke_result_t<Fn&, Database&> {
    using Result = std::invoke_result_t<Fn&, Database&>;
    std::promise<void> done;
    auto finished = done.get_future();
    const auto tell = [&done](std::exception_ptr failure) {
      if (failure) {
        done.set_exception(failure);
      } else {
        done.set_value();
      }
    };
    if constexpr (std::is_void_v<Result>) {
      Submit([&](Database& db) { work(db); }, tell);
      finished.get();
    } else {
      std::optional<Result> result;
      Submit([&](Database& db) { result.emplace(work(db)); }, tell);
      finished.get();
      return std::move(*result);
    }
  }

  // Largest number of writes that share one commit: enough for every connection a busy service
  // holds, small enough that one commit's transaction stays a few megabytes at most.
  static constexpr std::size_t kMaxGroup = 4096;

 private:
  struct Job {
    Work work;
    Done done;
    std::exception_ptr failure;
    std::chrono::steady_clock::time_point queued_at;
    int attempts = 0;
  };
  // What the commits of the last while carried and how long their writes waited, for the log.
  struct Tally {
    std::uint64_t writes = 0;
    std::uint64_t commits = 0;
    std::size_t largest = 0;
    double waited_ms = 0;
    double longest_ms = 0;
    std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now();
  };
  static void Count(const std::vector<Job>& group, Tally& tally);
  static void CountCommit(const std::vector<Job>& group, std::chrono::steady_clock::duration took);
  void Loop(GroupStore& store);
  static void RunGroup(GroupStore& store, std::vector<Job>& group);
  // One attempt at the writes that have not failed yet; false when the store ended the transaction
  // under a failing write, so the rest must run again in a fresh one.
  static bool TryGroup(GroupStore& store, std::vector<Job>& group);

  std::vector<std::unique_ptr<GroupStore>> stores_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable drained_;
  std::deque<Job> queue_;
  int running_ = 0;  // groups being committed
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace backend::storage
