// The service's one writer connection. Handlers hand it their writes; it runs whatever has queued up
// as one transaction (each write in its own savepoint, so one failure undoes only that write) and
// commits it with a full sync before any of those writes is answered. Under load many joins share one
// commit and one disk flush; nothing is acknowledged before it is on the disk.
#pragma once

#include "services/backend/storage/sqlite.h"

#include <condition_variable>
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

namespace backend::storage {

class WriteQueue {
 public:
  // busy_timeout: how long the writer waits for a lock held by another process before the waiting
  // writes fail with BusyError.
  WriteQueue(const std::filesystem::path& file, std::chrono::milliseconds busy_timeout);
  ~WriteQueue();
  WriteQueue(const WriteQueue&) = delete;
  WriteQueue& operator=(const WriteQueue&) = delete;

  // Runs work(Database&) in the next group commit and gives its result once that commit is durable;
  // rethrows what work threw (its changes undone), or BusyError / StorageError when the commit failed.
  template <class Work>
  auto Run(Work&& work) -> std::invoke_result_t<Work&, Database&> {
    using Result = std::invoke_result_t<Work&, Database&>;
    std::promise<void> done;
    auto finished = done.get_future();
    if constexpr (std::is_void_v<Result>) {
      Submit([&](Database& db) { work(db); }, done);
      finished.get();
    } else {
      std::optional<Result> result;
      Submit([&](Database& db) { result.emplace(work(db)); }, done);
      finished.get();
      return std::move(*result);
    }
  }

  // Largest number of writes that share one commit.
  static constexpr std::size_t kMaxGroup = 256;

 private:
  struct Job {
    std::function<void(Database&)> work;
    std::promise<void>* done = nullptr;
    std::exception_ptr failure;
  };
  void Submit(std::function<void(Database&)> work, std::promise<void>& done);
  void Loop();
  void RunGroup(std::deque<Job>& group);

  Database db_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace backend::storage
