// The relay of running matches while the shared directory stalls: a room server node (in this
// process, on a thread of its own) with a real redis-server, pairs of players in rooms sending
// remote calls 20 times a second, and players asking the directory for rooms all the time. In
// alternate windows Redis is stopped (SIGSTOP) for the whole window or left alone; the relay
// latency (send to arrival, both on this machine's clock) of the calls sent in each window is
// compared: the same run, interleaved, repeated.
//
//   build/release/bin/rooms_stall_bench [--pairs N] [--rounds N] [--window-ms N]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/net/room_client.h"
#include "engine/net/transport_memory.h"
#include "services/rooms/server/room_server.h"
#include "support/redis_process.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Player {
  engine::net::RoomClient client;
};

double Percentile(std::vector<double> samples, double p) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  const size_t at =
      std::min(samples.size() - 1, static_cast<size_t>(p * static_cast<double>(samples.size() - 1) + 0.5));
  return samples[at];
}

template <class Done>
bool PollUntil(std::vector<std::unique_ptr<Player>>& players, Done done) {
  const auto until = Clock::now() + std::chrono::seconds(10);
  while (!done()) {
    for (auto& player : players)
      player->client.Poll();
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

int Flag(int argc, char** argv, const char* name, int fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return std::atoi(argv[i + 1]);
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  const int pairs = Flag(argc, argv, "--pairs", 16);
  const int rounds = Flag(argc, argv, "--rounds", 3);
  const auto window = std::chrono::milliseconds(Flag(argc, argv, "--window-ms", 2000));
  constexpr int kAskers = 8;
  constexpr auto kSendEvery = std::chrono::milliseconds(50);
  constexpr auto kAskEvery = std::chrono::milliseconds(100);

  engine::net::StartTransport();
  test_support::RedisProcess redis;
  rooms::ServerOptions options;
  options.redisUrl = redis.Url();
  options.nodeId = "bench";
  options.maxRate = 1e9;
  options.burst = 1e9;
  options.maxPerAddress = 100000;
  rooms::RoomServer server(options);
  std::string error;
  if (!server.Start(error)) {
    std::fprintf(stderr, "room server: %s\n", error.c_str());
    return 1;
  }
  std::atomic<bool> stop{false};
  std::thread loop([&] { server.Run(stop); });

  engine::net::RoomSettings settings;
  settings.serverUrl = "udp://127.0.0.1:" + std::to_string(server.Port());
  settings.appId = "bench";
  settings.accessToken = "bench";
  std::vector<std::unique_ptr<Player>> players;
  for (int i = 0; i < 2 * pairs + kAskers; ++i) {
    players.push_back(std::make_unique<Player>());
    players.back()->client.Connect(settings);
  }
  if (!PollUntil(players, [&] {
        return std::all_of(players.begin(), players.end(),
                           [](auto& p) { return p->client.IsConnectedAndReady(); });
      })) {
    std::fprintf(stderr, "players did not connect\n");
    return 1;
  }
  for (int pair = 0; pair < pairs; ++pair) {
    auto& host = players[2 * pair]->client;
    auto& guest = players[2 * pair + 1]->client;
    const std::string name = "pair" + std::to_string(pair);
    host.CreateRoom(name, {.maxPlayers = 2});
    if (!PollUntil(players, [&] { return host.InRoom(); })) return std::fprintf(stderr, "no room\n"), 1;
    guest.JoinRoom(name);
    if (!PollUntil(players, [&] { return guest.InRoom(); })) return std::fprintf(stderr, "no join\n"), 1;
  }

  // Each call carries its number; the time it left is kept until it arrives.
  std::unordered_map<int32_t, Clock::time_point> sentAt;
  std::vector<double> latencies[2];  // [0]: Redis answering, [1]: Redis stopped
  int phase = 0;
  size_t lost[2] = {0, 0};
  for (int pair = 0; pair < pairs; ++pair) {
    players[2 * pair + 1]->client.SetRpcObserver([&](uint32_t, const engine::net::RpcCall& call) {
      const auto id = std::get<int32_t>(call.args[0]);
      auto it = sentAt.find(id);
      if (it == sentAt.end()) return;
      latencies[phase].push_back(
          std::chrono::duration<double, std::milli>(Clock::now() - it->second).count());
      sentAt.erase(it);
    });
  }
  int32_t nextId = 1;
  auto run = [&](int kind) {
    phase = kind;
    if (kind == 1) redis.Pause();
    const auto until = Clock::now() + window;
    auto nextSend = Clock::now();
    auto nextAsk = Clock::now();
    while (Clock::now() < until) {
      if (Clock::now() >= nextSend) {
        for (int pair = 0; pair < pairs; ++pair) {
          const engine::net::RpcArg args[] = {nextId};
          sentAt[nextId++] = Clock::now();
          players[2 * pair]->client.SendRpc(55, "Tick", engine::net::RpcTarget::Others, args);
        }
        nextSend += kSendEvery;
      }
      if (Clock::now() >= nextAsk) {  // every pair room is full: join random asks the directory, finds none
        for (int i = 0; i < kAskers; ++i)
          players[2 * pairs + i]->client.JoinRandomRoom();
        nextAsk += kAskEvery;
      }
      for (auto& player : players)
        player->client.Poll();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (kind == 1) redis.Resume();
    // What was sent in the window but has not arrived yet still counts for the window.
    const auto settle = Clock::now() + std::chrono::seconds(3);
    while (!sentAt.empty() && Clock::now() < settle) {
      for (auto& player : players)
        player->client.Poll();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    lost[kind] += sentAt.size();
    sentAt.clear();
  };
  for (int round = 0; round < rounds; ++round) {
    run(0);
    run(1);
  }
  stop = true;
  loop.join();

  const char* names[2] = {"redis answering", "redis stopped  "};
  for (int kind = 0; kind < 2; ++kind) {
    std::printf("%s: calls=%zu lost=%zu p50=%.2f ms p99=%.2f ms max=%.2f ms\n", names[kind],
                latencies[kind].size(), lost[kind], Percentile(latencies[kind], 0.5),
                Percentile(latencies[kind], 0.99), Percentile(latencies[kind], 1.0));
  }
  const double clean = Percentile(latencies[0], 0.99);
  std::printf(
      "p99 stopped / answering: %.2f (pairs=%d rounds=%d window=%lld ms, %d players asking the directory "
      "every %lld ms)\n",
      clean > 0 ? Percentile(latencies[1], 0.99) / clean : 0.0, pairs, rounds,
      static_cast<long long>(window.count()), kAskers, static_cast<long long>(kAskEvery.count()));
  return 0;
}
