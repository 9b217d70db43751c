/*
 * Registers the room server's metrics once, in the constructor, and keeps a pointer to each so
 * that counting an event needs no lookup by name. The event methods first check Enabled and do
 * nothing until Enable has been called; SetReady alone skips that check. Metrics() hands out the
 * one instance that the whole process shares.
 */
#include "services/rooms/metrics/room_metrics.h"

#include "engine/net/room_types.h"

#include <string>

namespace rooms {
namespace {

using engine::net::DisconnectCause;

// Short, stable labels for the causes a handshake can be refused with.
std::string CauseLabel(std::uint8_t cause) {
  // An empty label is a signal to the constructor, which then creates no counter for that cause. A
  // new cause needs a case here before its refusals are counted.
  switch (static_cast<DisconnectCause>(cause)) {
    case DisconnectCause::ServerShutdown:
      return "server_stopping";
    case DisconnectCause::ProtocolMismatch:
      return "protocol_mismatch";
    case DisconnectCause::AppRejected:
      return "app_rejected";
    case DisconnectCause::AuthRejected:
      return "ticket_rejected";
    case DisconnectCause::AuthUnavailable:
      return "ticket_unchecked";
    case DisconnectCause::RateLimited:
      return "rate_limited";
    case DisconnectCause::MessageTooLarge:
      return "message_too_large";
    case DisconnectCause::TooManyConnections:
      return "too_many_connections";
    case DisconnectCause::IdleTimeout:
      return "idle";
    case DisconnectCause::ProtocolError:
      return "protocol_error";
    default:
      return "";  // causes the server never gives
  }
}

}  // namespace

// The pointers stored below refer to metrics inside the set, so they rely on the set staying
// alive, which set_ ensures, and on each metric keeping its address while others are added.
RoomMetrics::RoomMetrics() : set_(std::make_shared<services::metrics::MetricSet>()) {
  auto& set = *set_;
  const std::string messages = "switchback_rooms_messages_total";
  const std::string messages_help = "Messages received from players and sent to them";
  // Both directions share one metric name and differ only in the label, so they can be summed or
  // split when read.
  messages_in_ = &set.AddCounter(messages, messages_help, {{"direction", "received"}});
  messages_out_ = &set.AddCounter(messages, messages_help, {{"direction", "sent"}});
  const std::string bytes = "switchback_rooms_message_bytes_total";
  const std::string bytes_help = "Bytes of the messages received from players and sent to them";
  bytes_in_ = &set.AddCounter(bytes, bytes_help, {{"direction", "received"}});
  bytes_out_ = &set.AddCounter(bytes, bytes_help, {{"direction", "sent"}});
  // Runs up to and including ProtocolError, which must therefore keep the highest value of the
  // labelled causes and stay below kCauses, the size of refused_. Causes without a label leave
  // their slot null.
  for (std::size_t cause = 0; cause <= static_cast<std::size_t>(DisconnectCause::ProtocolError); ++cause) {
    const auto label = CauseLabel(static_cast<std::uint8_t>(cause));
    if (label.empty()) continue;
    refused_[cause] =
        &set.AddCounter("switchback_rooms_handshakes_refused_total",
                        "Connections closed before they were welcomed, by cause", {{"cause", label}});
  }
  matches_started_ = &set.AddCounter("switchback_rooms_matches_started_total",
                                     "Rooms that filled every seat: a match began");
  // The order must match MatchOutcome, because MatchEnded uses the enum value as the index:
  // kAbandoned is 1 and so counts under "abandoned".
  const char* outcomes[] = {"completed", "abandoned", "server_stopped"};
  for (std::size_t i = 0; i < 3; ++i) {
    matches_ended_[i] = &set.AddCounter(
        "switchback_rooms_matches_ended_total",
        "Matches whose room closed: completed (its players left), abandoned (a dropped player never came "
        "back), server_stopped (still running when the server stopped)",
        {{"outcome", outcomes[i]}});
  }
  players_ = &set.AddGauge("switchback_rooms_connected_players", "Welcomed player connections");
  waiting_rooms_ =
      &set.AddGauge("switchback_rooms_rooms", "Rooms on this node, by state", {{"state", "waiting"}});
  full_rooms_ = &set.AddGauge("switchback_rooms_rooms", "Rooms on this node, by state", {{"state", "full"}});
  directory_latency_ = &set.AddHistogram("switchback_rooms_directory_duration_seconds",
                                         "Time one call to the shared directory (Redis) took", {},
                                         services::metrics::LatencyBounds());
  directory_errors_ = &set.AddCounter("switchback_rooms_directory_errors_total",
                                      "Calls to the shared directory that did not reach Redis");
  ready_ =
      &set.AddGauge("switchback_rooms_ready", "1 while the node takes new rooms, 0 while it drains to stop");
}

// Call it once per message: messages of 100 and 40 bytes add 2 to the message counter and 140 to
// the byte counter.
void RoomMetrics::Received(std::size_t bytes) {
  if (!Enabled()) return;
  messages_in_->Add();
  bytes_in_->Add(bytes);
}

void RoomMetrics::Sent(std::size_t bytes) {
  if (!Enabled()) return;
  messages_out_->Add();
  bytes_out_->Add(bytes);
}

void RoomMetrics::HandshakeRefused(std::uint8_t cause) {
  // The range test must come before the array access, since a cause can be as high as 255 while
  // refused_ has 16 slots. Causes without a counter are ignored.
  if (!Enabled() || cause >= kCauses || refused_[cause] == nullptr) return;
  refused_[cause]->Add();
}

void RoomMetrics::MatchStarted() {
  if (Enabled()) matches_started_->Add();
}

void RoomMetrics::MatchEnded(MatchOutcome outcome) {
  if (Enabled()) matches_ended_[static_cast<std::size_t>(outcome)]->Add();
}

// Takes current totals, not changes: each call overwrites the three gauges.
void RoomMetrics::SetPopulation(std::size_t players, std::size_t waiting_rooms, std::size_t full_rooms) {
  if (!Enabled()) return;
  players_->Set(static_cast<std::int64_t>(players));
  waiting_rooms_->Set(static_cast<std::int64_t>(waiting_rooms));
  full_rooms_->Set(static_cast<std::int64_t>(full_rooms));
}

void RoomMetrics::DirectoryCall(std::chrono::steady_clock::duration took, bool reached) {
  if (!Enabled()) return;
  // Failed calls are timed as well, so timeouts show up in the latency. The duration is converted
  // to seconds: 2.5 ms is observed as 0.0025.
  directory_latency_->Observe(std::chrono::duration<double>(took).count());
  if (!reached) directory_errors_->Add();
}

void RoomMetrics::SetReady(bool ready) {
  // Set even while counting is off, because this is a state and not an event: a later Enable would
  // otherwise expose an outdated value.
  ready_->Set(ready ? 1 : 0);
}

// Built on the first call, and the language makes that first call safe when several threads race
// for it.
RoomMetrics& Metrics() {
  static RoomMetrics metrics;
  return metrics;
}

}  // namespace rooms
