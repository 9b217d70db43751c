// What the room server counts for its operators. One set per process: the server loop counts into
// it with one-line calls (cheap adds on the loop's own cache lines), the directory link times its
// calls, and the metrics listener reads it from its own threads. Nothing is counted until
// Enable(), so a server started without --metrics-listen pays one branch per event.
//
// Labels are bounded: refusals by cause, matches by outcome, rooms by state; never a room's name
// or a player.
#pragma once

#include "services/common/metrics/metric_set.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace rooms {

enum class MatchOutcome { kCompleted, kAbandoned, kServerStopped };

class RoomMetrics {
 public:
  RoomMetrics();

  void Enable() { enabled_.store(true, std::memory_order_relaxed); }
  bool Enabled() const { return enabled_.load(std::memory_order_relaxed); }
  const std::shared_ptr<services::metrics::MetricSet>& Set() const { return set_; }

  void Received(std::size_t bytes);
  void Sent(std::size_t bytes);
  // A connection closed before it was welcomed; cause is the DisconnectCause told to it.
  void HandshakeRefused(std::uint8_t cause);
  void MatchStarted();
  void MatchEnded(MatchOutcome outcome);
  // From the loop's housekeeping: welcomed players, rooms waiting for players and full rooms.
  void SetPopulation(std::size_t players, std::size_t waiting_rooms, std::size_t full_rooms);
  // One call to the shared directory and whether it reached Redis.
  void DirectoryCall(std::chrono::steady_clock::duration took, bool reached);
  void SetReady(bool ready);

 private:
  static constexpr std::size_t kCauses = 16;
  std::atomic<bool> enabled_{false};
  std::shared_ptr<services::metrics::MetricSet> set_;
  services::metrics::Counter* messages_in_ = nullptr;
  services::metrics::Counter* messages_out_ = nullptr;
  services::metrics::Counter* bytes_in_ = nullptr;
  services::metrics::Counter* bytes_out_ = nullptr;
  std::array<services::metrics::Counter*, kCauses> refused_{};
  services::metrics::Counter* matches_started_ = nullptr;
  std::array<services::metrics::Counter*, 3> matches_ended_{};
  services::metrics::Gauge* players_ = nullptr;
  services::metrics::Gauge* waiting_rooms_ = nullptr;
  services::metrics::Gauge* full_rooms_ = nullptr;
  services::metrics::Histogram* directory_latency_ = nullptr;
  services::metrics::Counter* directory_errors_ = nullptr;
  services::metrics::Gauge* ready_ = nullptr;
};

// The process's set.
RoomMetrics& Metrics();

}  // namespace rooms
