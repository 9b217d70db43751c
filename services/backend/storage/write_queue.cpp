/*
 * Runs queued writes from many threads on one thread that owns the connection. Submit queues a job
 * and wakes Loop, which takes up to kMaxGroup jobs, lets RunGroup execute and commit them, and
 * only then completes their promises. The mutex guards the queue and the stop flag, not the
 * database.
 */
#include "services/backend/storage/write_queue.h"

namespace backend::storage {

// The thread is the last member, so the connection, mutex and queue it uses exist before it
// starts.
WriteQueue::WriteQueue(const std::filesystem::path& file, std::chrono::milliseconds busy_timeout)
    : db_(file, DatabaseOptions{busy_timeout, true}), thread_([this] { Loop(); }) {}

WriteQueue::~WriteQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void WriteQueue::Submit(std::function<void(Database&)> work, std::promise<void>& done) {
  {
    std::lock_guard lock(mutex_);
    // The job points at a promise, and its work at a result, on the caller's stack; Run keeps both
    // alive by waiting for the future.
    queue_.push_back({std::move(work), &done, nullptr});
  }
  wake_.notify_one();
}

void WriteQueue::Loop() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    // Stopping alone does not end the loop: jobs still queued are run first.
    if (queue_.empty() && stopping_) return;
    std::deque<Job> group;
    while (!queue_.empty() && group.size() < kMaxGroup) {
      group.push_back(std::move(queue_.front()));
      queue_.pop_front();
    }
    // Released during the disk work so that callers can queue the next group meanwhile.
    lock.unlock();
    RunGroup(group);
    for (auto& job : group) {
      if (job.failure) {
        job.done->set_exception(job.failure);
      } else {
        job.done->set_value();
      }
    }
    lock.lock();
  }
}

void WriteQueue::RunGroup(std::deque<Job>& group) {
  try {
    db_.ExecuteScript("BEGIN IMMEDIATE");
  } catch (...) {
    // Without the write lock no job has run, so all get the same error.
    for (auto& job : group)
      job.failure = std::current_exception();
    return;
  }
  for (auto& job : group) {
    try {
      db_.ExecuteScript("SAVEPOINT job");
    } catch (...) {
      job.failure = std::current_exception();
      continue;
    }
    try {
      job.work(db_);
      db_.ExecuteScript("RELEASE job");
    } catch (...) {
      job.failure = std::current_exception();
      try {
        db_.ExecuteScript("ROLLBACK TO job; RELEASE job");
      } catch (const StorageError&) {
        // SQLite ended the whole transaction by itself; the COMMIT below reports it.
      }
    }
  }
  try {
    db_.ExecuteScript("COMMIT");
  } catch (...) {
    const auto failure = std::current_exception();
    try {
      if (!db_.InAutocommit()) db_.ExecuteScript("ROLLBACK");
    } catch (const StorageError&) {
    }
    for (auto& job : group) {
      // A job that failed by itself keeps its own error; the others learn that their changes were
      // not committed.
      if (!job.failure) job.failure = failure;
    }
  }
}

}  // namespace backend::storage
