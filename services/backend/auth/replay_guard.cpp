/*
 * Keeps one entry per join stamp under a single mutex and makes repeats wait for, or reuse, the
 * first answer. Take claims a stamp as pending; its caller must then end the claim with Complete
 * or Release, and both wake the waiting threads.
 */
#include "services/backend/auth/replay_guard.h"

#include "services/backend/auth/join_signature.h"

#include <chrono>

namespace backend::auth {
namespace {

constexpr std::chrono::seconds kPendingWait{3};

}  // namespace

ReplayGuard::Claim ReplayGuard::Take(const std::string& stamp, std::int64_t user_id, std::int64_t sent_at,
                                     std::int64_t now) {
  std::unique_lock lock(mutex_);
  // Fixed once before the loop, so wake-ups for other stamps do not prolong the wait.
  const auto deadline = std::chrono::steady_clock::now() + kPendingWait;
  while (true) {
    // Looked up anew after each wait, because the lock was free meanwhile. If Release removed the
    // entry, a waiting caller finds nothing and takes the claim itself.
    const auto it = entries_.find(stamp);
    if (it == entries_.end()) {
      Forget(now);
      entries_.emplace(stamp, Entry{user_id, sent_at, true, {}});
      order_.emplace_back(sent_at, stamp);
      return {Verdict::Fresh, {}};
    }
    if (it->second.user_id != user_id) return {Verdict::OtherUser, {}};
    if (!it->second.pending) return {Verdict::Repeat, it->second.outcome};
    // The same request again while the first is still running (a client's re-send after a lost
    // answer): wait for the first one's answer.
    if (settled_.wait_until(lock, deadline) == std::cv_status::timeout) return {Verdict::Busy, {}};
  }
}

void ReplayGuard::Complete(const std::string& stamp, JoinOutcome outcome) {
  {
    std::lock_guard lock(mutex_);
    const auto it = entries_.find(stamp);
    if (it == entries_.end()) return;
    it->second.pending = false;
    it->second.outcome = std::move(outcome);
  }
  settled_.notify_all();
}

void ReplayGuard::Release(const std::string& stamp) {
  {
    std::lock_guard lock(mutex_);
    entries_.erase(stamp);
  }
  settled_.notify_all();
}

void ReplayGuard::Forget(std::int64_t now) {
  // With the 300-second window this is now - 660.
  const std::int64_t oldest = now - 2 * kSignatureWindow.count() - 60;
  while (!order_.empty()) {
    const auto& [sent_at, stamp] = order_.front();
    const auto it = entries_.find(stamp);
    // Release leaves its record in order_, so a record whose entry is gone or has another time is
    // simply dropped.
    const bool stale = it == entries_.end() || it->second.sent_at != sent_at;
    const bool old = sent_at < oldest;
    if (!stale && !old && entries_.size() < kMaxEntries) break;
    if (!stale && it->second.pending && !old) break;  // never drop a request still running
    if (!stale) entries_.erase(it);
    // Comes last because sent_at and stamp refer into the front element.
    order_.pop_front();
  }
}

}  // namespace backend::auth
