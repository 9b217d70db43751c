// What PostgreSQL's server processes are doing while a run lasts, sampled from pg_stat_activity
// every few milliseconds: busy on the CPU ("on the CPU"), waiting for a node's next statement
// inside a transaction ("idle in transaction": the round trip to the node) or for its next request
// ("idle"), for the log's flush to disk ("IO: WALSync"), for another transaction's row lock
// ("Lock: transactionid"), ... The shares tell what bounds the database side of a run.
#pragma once

#include <atomic>
#include <map>
#include <string>
#include <thread>

namespace backend_bench {

class WaitSampler {
 public:
  // Samples the server of `uri` (the benchmark's own) until Stop().
  explicit WaitSampler(std::string uri);
  ~WaitSampler();
  WaitSampler(const WaitSampler&) = delete;
  WaitSampler& operator=(const WaitSampler&) = delete;

  // Stops sampling; the share of each state among the samples of the nodes' connections.
  std::map<std::string, double> Stop();

 private:
  std::string uri_;
  std::atomic<bool> stop_ = false;
  std::map<std::string, long> counts_;
  long samples_ = 0;
  std::thread thread_;
};

}  // namespace backend_bench
