// Remembers the signed joins of the last minutes by their timestamp text (the signature follows from
// it), so a repeat is answered with the first outcome instead of being booked again. The signing key
// ships with every client, so a signature proves nothing about who sent it; the guard also refuses
// a signature seen from one account when another account sends it. This memory is a fast path and
// bounded: joins that change data also record their stamp in the database inside the same commit
// (see the join endpoint), which stays the authority after an eviction or a restart.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace backend::auth {

struct JoinOutcome {
  int status = 0;
  std::string body;
};

class ReplayGuard {
 public:
  enum class Verdict {
    Fresh,      // first sight: the caller runs the join and then calls Complete or Release
    Repeat,     // answered before: outcome holds the first answer
    OtherUser,  // the stamp was first sent by another account
    Busy,       // the first request with this stamp is still running after the wait
  };
  struct Claim {
    Verdict verdict = Verdict::Fresh;
    JoinOutcome outcome;
  };

  static constexpr std::size_t kMaxEntries = 200'000;

  // sent_at and now in Unix seconds of the service clock; entries older than twice the signature
  // window are forgotten (the window check refuses them anyway).
  Claim Take(const std::string& stamp, std::int64_t user_id, std::int64_t sent_at, std::int64_t now);
  void Complete(const std::string& stamp, JoinOutcome outcome);
  // The attempt ended without an answer to remember (the database was busy): the stamp may be
  // tried again.
  void Release(const std::string& stamp);

 private:
  struct Entry {
    std::int64_t user_id = 0;
    std::int64_t sent_at = 0;
    bool pending = true;
    JoinOutcome outcome;
  };
  void Forget(std::int64_t now);

  std::mutex mutex_;
  std::condition_variable settled_;
  std::unordered_map<std::string, Entry> entries_;
  std::deque<std::pair<std::int64_t, std::string>> order_;  // (sent_at, stamp) in arrival order
};

}  // namespace backend::auth
