// The room server's stop without dropping a match, and what its loop tells the metrics. On a stop
// the node first drains: it takes no new rooms (its rooms show closed in the shared directory, so
// join random finds rooms of other nodes and new players go there), lets the matches it holds run
// to their end for up to --drain-seconds, and only then tells whoever is still connected that the
// room server is stopping.
#include <enet/enet.h>

#include "engine/core/log.h"
#include "services/rooms/metrics/room_metrics.h"
#include "services/rooms/server/room_server.h"
#include "services/rooms/server/room_server_peer.h"

namespace rooms {

namespace {

// A room whose match is still being played: every seat was taken once and somebody is still in it.
bool MatchRunning(const Room& room) {
  return room.matchStarted && room.ActiveCount() > 0;
}

}  // namespace

bool RoomServer::RefusedWhileDraining(Peer& peer, Kind request) {
  if (!draining_) return false;
  Fail(peer, request, ErrorCode::kServerFull, "the room server is stopping and takes no new rooms");
  return true;
}

void RoomServer::Drain() {
  draining_ = true;
  Metrics().SetReady(false);
  // The directory hears at once that this node's rooms take nobody new.
  if (cluster_) directory_->ForEach([&](Room& room) { Publish(room); });
  const double until = Now() + options_.drainSeconds;
  std::size_t running = 0;
  directory_->ForEach([&](Room& room) { running += MatchRunning(room) ? 1 : 0; });
  engine::log::Info("stopping: no new rooms; waiting up to {:.0f} s for {} running matches",
                    options_.drainSeconds, running);
  while (running > 0 && Now() < until) {
    Step(5);
    running = 0;
    directory_->ForEach([&](Room& room) { running += MatchRunning(room) ? 1 : 0; });
  }
  if (running > 0)
    engine::log::Warning("stopping: {} matches still running after {:.0f} s", running, options_.drainSeconds);
}

void RoomServer::CountForMetrics() {
  if (!Metrics().Enabled()) return;
  std::size_t players = 0;
  for (const auto& [id, peer] : peers_)
    players += peer->welcomed && !peer->closing ? 1 : 0;
  std::size_t waiting = 0;
  std::size_t full = 0;
  directory_->ForEach([&](Room& room) { (room.ActiveCount() >= room.maxPlayers ? full : waiting) += 1; });
  Metrics().SetPopulation(players, waiting, full);
}

void RoomServer::NoteMatchStart(Room& room) {
  if (room.matchStarted || room.ActiveCount() < room.maxPlayers) return;
  room.matchStarted = true;
  Metrics().MatchStarted();
}

void RoomServer::NoteMatchEnd(Room& room) {
  if (!room.matchStarted) return;
  room.matchStarted = false;
  Metrics().MatchEnded(stopping_ && room.ActiveCount() > 0 ? MatchOutcome::kServerStopped
                       : room.playerLost                   ? MatchOutcome::kAbandoned
                                                           : MatchOutcome::kCompleted);
}

}  // namespace rooms
