// Bot players for capacity runs: rooms of two, each bot sending 20 position updates (unreliable)
// and one remote call (reliable) a second, as a player in a match does. The same bots load the
// room server (they say Hello, create or join their room by name, then play) or the bare relay
// (they name their room in the connect). Each bot is a peer of a small client host, several bots
// to a socket, spread over threads that wait on their sockets with epoll: one machine's load tool
// drives many thousand players without being what limits the figures. Every message carries its
// send time, so the receiving bot measures the one-way time through the server.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace rooms_bench {

enum class LoadTarget { RoomServer, BareRelay };

struct LoadOptions {
  uint16_t port = 0;  // on 127.0.0.1
  LoadTarget target = LoadTarget::RoomServer;
  int players = 2;  // rounded down to whole rooms of two
  int threads = 4;
  int botsPerSocket = 16;
  double positionsPerSecond = 20;
  double callsPerSecond = 1;
};

struct LoadFigures {
  int players = 0;
  int seated = 0;
  double seconds = 0;  // the window's wall-clock length
  uint64_t positionsSent = 0, positionsReceived = 0, callsSent = 0, callsReceived = 0;
  uint64_t datagramsReceived = 0;  // by the bots' sockets (each may carry several messages)
  uint64_t bytesReceived = 0;      // their UDP payloads
  uint64_t messagesReceived = 0;   // every message the bots got, positions and calls included
  double positionP50Ms = 0, positionP99Ms = 0, callP50Ms = 0, callP99Ms = 0;
  double sendLagP99Ms = 0;  // how late the bots sent against their schedule: the load tool's own limit
};

class Load {
 public:
  explicit Load(LoadOptions options);
  ~Load();
  Load(const Load&) = delete;
  Load& operator=(const Load&) = delete;

  // Connects the bots and waits until every one is in its room of two, or `timeoutSeconds` pass.
  // The bots that got in.
  int Seat(double timeoutSeconds);
  // The bots play; nothing is counted yet.
  void StartPlaying();
  // Counting from now, for `seconds` of wall-clock time; then the figures.
  LoadFigures Measure(double seconds);

  struct Shard;  // one thread's bots and hosts (load_bots.cpp)

 private:
  LoadOptions options_;
  std::vector<std::unique_ptr<Shard>> shards_;
  std::vector<std::thread> threads_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> playing_{false};
  std::atomic<bool> counting_{false};
};

}  // namespace rooms_bench
