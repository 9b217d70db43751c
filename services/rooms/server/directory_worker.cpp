/*
 * Runs directory jobs one at a time on a private thread and returns their results to the loop as
 * completions. Post queues a job, Run executes it without holding the lock, and RunCompletions
 * later calls what it returned on the caller's thread. One mutex guards both queues and the flags.
 */
#include "services/rooms/server/directory_worker.h"

#include <utility>

namespace rooms {

// The options are copied before being moved into the directory. The thread is the last member, so
// everything Run uses exists when it starts.
DirectoryWorker::DirectoryWorker(cluster::ClusterOptions options)
    : options_(options), directory_(std::move(options)), worker_([this] { Run(); }) {}

DirectoryWorker::~DirectoryWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    pending_.clear();
  }
  wake_.notify_all();
  worker_.join();
}

void DirectoryWorker::Post(Job job, std::chrono::milliseconds patience) {
  {
    std::lock_guard lock(mutex_);
    pending_.push_back({std::move(job), std::chrono::steady_clock::now(), patience});
  }
  wake_.notify_one();
}

void DirectoryWorker::PostHeartbeat(std::vector<cluster::SharedRoom> rooms,
                                    std::function<void(bool, std::vector<std::string>)> done) {
  {
    std::lock_guard lock(mutex_);
    // A skipped beat never calls its done callback.
    if (heartbeatWaiting_) return;
    heartbeatWaiting_ = true;
  }
  Post([this, rooms = std::move(rooms), done = std::move(done)](cluster::ClusterDirectory& directory,
                                                                bool) mutable -> Completion {
    {
      std::lock_guard lock(mutex_);
      // Cleared as the job starts, so a beat with newer rooms can queue behind the one being sent.
      heartbeatWaiting_ = false;
    }
    const bool available = directory.Heartbeat(rooms);
    return [done = std::move(done), available, lost = directory.TakeLostRooms()]() mutable {
      done(available, std::move(lost));
    };
  });
}

void DirectoryWorker::RunCompletions() {
  {
    std::lock_guard lock(mutex_);
    if (done_.empty()) return;
    // Swapping under the lock lets completions run without it, so they may call Post.
    running_.swap(done_);
  }
  for (auto& completion : running_)
    if (completion) completion();
  running_.clear();
}

void DirectoryWorker::Drain(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  // An empty queue is not enough, since the last job may still be running.
  idle_.wait_for(lock, limit, [this] { return pending_.empty() && !busy_; });
}

void DirectoryWorker::Run() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
    if (stopping_) return;
    Queued next = std::move(pending_.front());
    pending_.pop_front();
    busy_ = true;
    lock.unlock();
    // Lateness is judged when the job starts: with 500 ms of patience, a start after 800 ms is
    // late.
    const bool late =
        next.patience.count() > 0 && std::chrono::steady_clock::now() - next.posted > next.patience;
    Completion completion = next.job(directory_, late);
    lock.lock();
    busy_ = false;
    if (completion) done_.push_back(std::move(completion));
    if (pending_.empty()) idle_.notify_all();
  }
}

}  // namespace rooms
