// The shared directory's calls, run beside the room loop: the loop posts a job (a reservation, a
// claim, a heartbeat, a room's new state) and later applies what the job answered, so a slow or
// stalled Redis holds up only the requests that wait for it, never the relay of running matches.
// One thread and one connection (the directory's own), jobs in the order they were posted: a room
// closed and its name made again reach Redis in that order. Room state never leaves the loop's
// thread; a job sees only the copies it was given.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "services/rooms/cluster/cluster_directory.h"

namespace rooms {

class DirectoryWorker {
 public:
  // What a job hands back to the loop: run there, with the loop's state, by RunCompletions.
  using Completion = std::function<void()>;
  // `late`: the job waited longer than the patience it was posted with; a request answers at once
  // that the directory cannot be reached instead of keeping its player waiting even longer.
  using Job = std::function<Completion(cluster::ClusterDirectory& directory, bool late)>;

  explicit DirectoryWorker(cluster::ClusterOptions options);
  ~DirectoryWorker();  // finishes the job in progress, drops the rest
  DirectoryWorker(const DirectoryWorker&) = delete;
  DirectoryWorker& operator=(const DirectoryWorker&) = delete;

  const cluster::ClusterOptions& Options() const { return options_; }

  // Queues `job`; `patience` 0 means it never counts as late.
  void Post(Job job, std::chrono::milliseconds patience = std::chrono::milliseconds(0));
  // A heartbeat, unless one is still waiting (then this beat is skipped: the waiting one is as good).
  void PostHeartbeat(std::vector<cluster::SharedRoom> rooms,
                     std::function<void(bool, std::vector<std::string>)> done);
  // Runs the completions of the jobs finished since the last call (loop thread).
  void RunCompletions();
  // Waits until every job posted so far has run, at most `limit` (a clean stop).
  void Drain(std::chrono::milliseconds limit);

 private:
  struct Queued {
    Job job;
    std::chrono::steady_clock::time_point posted;
    std::chrono::milliseconds patience;
  };
  void Run();

  cluster::ClusterOptions options_;
  cluster::ClusterDirectory directory_;  // used on the worker's thread only
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Queued> pending_;
  std::vector<Completion> done_;
  std::vector<Completion> running_;  // the loop's batch, kept to reuse its storage
  bool busy_ = false;
  bool heartbeatWaiting_ = false;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace rooms
