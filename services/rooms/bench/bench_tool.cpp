/*
 * Load-tests room servers with pairs of simulated players and prints one line of results. RunBench
 * connects the bots, ticks them until the rooms are full or a time limit passes, lets them send
 * positions and timed calls for the chosen period, and then waits briefly for late arrivals. The
 * bots report into one Shared object, whose measuring and counting flags RunBench switches to
 * separate these phases. Latency is one way: the sender puts its clock reading into the call and
 * the receiver subtracts it from its own.
 */
#include "services/rooms/bench/bench_tool.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/net/room_client.h"

namespace rooms {
namespace {

using Clock = std::chrono::steady_clock;
using engine::net::RoomClient;

constexpr uint32_t kBenchView = 1;  // a scene view: every bot may call through it
constexpr double kPositionPeriod = 1.0 / 20;
constexpr double kRpcPeriod = 1.0;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Clock start, phase flags and totals used by RunBench and its bots. Nothing here is locked.
struct Shared {
  Clock::time_point start = Clock::now();
  std::vector<double> latenciesMs;
  uint64_t callsSent = 0;
  bool measuring = false;  // the bots send
  bool counting = false;   // arrivals are measured (the window and its grace)
  uint64_t errors = 0;
};

// One simulated player. Tick polls the client and issues whatever is due; callbacks only set flags
// and counters that a later Tick or RunBench reads. Bots hold a reference to Shared, which must
// outlive them.
class Bot final : public engine::net::RoomCallbacks {
 public:
  Bot(int index, bool creator, Shared& shared) : index_(index), creator_(creator), shared_(shared) {
    client_.AddCallbackTarget(*this);
    client_.SetRpcObserver([this](uint32_t, const engine::net::RpcCall& call) { OnCall(call); });
  }

  RoomClient& Client() { return client_; }
  bool InFullRoom() const { return client_.InRoom() && client_.CurrentRoom()->PlayerCount() == 2; }
  bool Failed() const { return failed_; }

  void Tick(double now) {
    client_.Poll();
    if (!client_.InRoom()) {
      if (wantRoom_ && client_.IsConnectedAndReady() && now >= retryAt_) {
        // Cleared before the request so that later ticks do not ask again while it is pending.
        // Connecting to the master or a failed random join sets it again.
        wantRoom_ = false;
        if (creator_) {
          engine::net::RoomOptions options;
          options.maxPlayers = 2;
          // The process id keeps names apart when several bench processes load one server.
          client_.CreateRoom("bench-" + std::to_string(getpid()) + "-" + std::to_string(index_), options);
        } else {
          client_.JoinRandomRoom();
        }
      }
      return;
    }
    if (!shared_.measuring || !InFullRoom()) return;
    if (now >= nextPosition_) {
      // Advancing from the planned time keeps the rate steady, and the max drops a backlog. With
      // 10.00 planned, a tick at 10.02 plans 10.05; a tick at 10.30 plans 10.30 instead of sending
      // all the missed updates in a burst.
      nextPosition_ = std::max(nextPosition_ + kPositionPeriod, now);
      const float t = static_cast<float>(now);
      client_.SendPosition(ViewId(), engine::Vec3{t, -t, 0}, engine::Quat{});
    }
    if (now >= nextRpc_) {
      nextRpc_ = std::max(nextRpc_ + kRpcPeriod, now);
      // The send time travels in the call (the monotonic clock is the machine's, so the figure
      // holds when the partner bot lives in another bench process).
      const auto sent =
          std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch());
      // Split in two because a 32-bit count of microseconds overflows after about 36 minutes:
      // 5000123456 travels as 5000 and 123456.
      const engine::net::RpcArg args[] = {static_cast<int32_t>(sent.count() / 1000000),
                                          static_cast<int32_t>(sent.count() % 1000000)};
      ++shared_.callsSent;
      client_.SendRpc(kBenchView, "Ping", engine::net::RpcTarget::Others, args);
    }
  }

  // The phase, from 0 up to but not including 1, spreads the bots over each period. With four bots
  // the first calls start 0, 250, 500 and 750 ms in, and the first positions 0, 12.5, 25 and 37.5
  // ms in.
  void StartMeasuring(double now, double phase) {
    nextPosition_ = now + phase * kPositionPeriod;
    nextRpc_ = now + phase * kRpcPeriod;
  }

  // ---- callbacks ----
  void OnConnectedToMaster() override { wantRoom_ = true; }
  void OnJoinRandomFailed(int16_t, const std::string&) override {
    wantRoom_ = true;  // the partner's room is not there yet: ask again shortly
    retryAt_ = Seconds(shared_.start) + 0.05;
  }
  void OnCreateRoomFailed(int16_t, const std::string&) override {
    // Unlike a failed join, a failed creation is not retried; the flag lets the settling loop stop
    // waiting for this bot.
    failed_ = true;
    ++shared_.errors;
  }
  void OnDisconnected(engine::net::DisconnectCause cause) override {
    // RunBench's own Disconnect at the end is no error.
    if (cause == engine::net::DisconnectCause::ClientRequest) return;
    failed_ = true;
    ++shared_.errors;
  }

 private:
  uint32_t ViewId() const {
    // The actor number fills the high bits and the low part is 1, so each player in a room sends
    // positions for a view of its own.
    return (static_cast<uint32_t>(client_.LocalActorNumber()) << engine::net::kActorShift) | 1u;
  }

  void OnCall(const engine::net::RpcCall& call) {
    // Anything but a "Ping" with two 32-bit integers is ignored, as is a call that arrives outside
    // the counting phase.
    if (call.method != "Ping" || call.args.size() != 2 || call.args.data() == nullptr) return;
    const auto* seconds = std::get_if<int32_t>(&call.args[0]);
    const auto* micros = std::get_if<int32_t>(&call.args[1]);
    if (!seconds || !micros || !shared_.counting) return;
    const auto sent = std::chrono::microseconds(int64_t{*seconds} * 1000000 + *micros);
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch());
    // Microseconds to milliseconds: 1500 becomes 1.5.
    shared_.latenciesMs.push_back(static_cast<double>((now - sent).count()) / 1000.0);
  }

  RoomClient client_{nullptr};
  int index_;
  bool creator_;
  Shared& shared_;
  bool wantRoom_ = false;
  bool failed_ = false;
  double retryAt_ = 0;
  double nextPosition_ = 0;
  double nextRpc_ = 0;
};

// Each bot holds a socket: lift the open-file limit as far as allowed.
void RaiseFileLimit(size_t wanted) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  if (limit.rlim_cur >= wanted) return;
  // A process may raise its soft limit only up to the hard one. The result is not checked: this is
  // best effort.
  limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, wanted);
  setrlimit(RLIMIT_NOFILE, &limit);
}

// Expects ascending values and picks the nearest rank without interpolating; an empty list gives
// 0. With 200 samples and p = 0.99, 0.99 * 199 + 0.5 is 197.51, so index 197 is returned.
double Percentile(std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  const size_t at =
      std::min(sorted.size() - 1, static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5));
  return sorted[at];
}

}  // namespace

// Returns 0 for a run without errors, 1 when errors were counted and 2 when a url cannot be used.
// options.urls must hold at least one entry, since nodes are chosen modulo its size.
int RunBench(const BenchOptions& options) {
  engine::log::SetConsoleLevel(engine::LogLevel::Error);
  const int players = options.rooms * 2;
  // Leaves 64 descriptors beyond one per bot for everything else the process opens.
  RaiseFileLimit(static_cast<size_t>(players) + 64);
  Shared shared;
  std::vector<std::unique_ptr<Bot>> bots;
  engine::net::RoomSettings settings;
  settings.appId = options.appId;
  settings.appVersion = "bench";
  settings.accessToken = options.token;
  // With three nodes, bots 4 and 5 form pair 2: the creator gets (2 + 0) % 3 = 2 and the joiner (2
  // + 1) % 3 = 0. With a single url both get node 0.
  const size_t nodes = options.urls.size();
  for (int i = 0; i < players; ++i) {
    // The pair's creator on one node and its joiner on the next one.
    settings.serverUrl = options.urls[(static_cast<size_t>(i / 2) + static_cast<size_t>(i % 2)) % nodes];
    bots.push_back(std::make_unique<Bot>(i / 2, i % 2 == 0, shared));
    if (!bots.back()->Client().Connect(settings)) {
      std::fprintf(stderr, "switchback-rooms bench: the url cannot be used: %s\n",
                   settings.serverUrl.c_str());
      return 2;
    }
  }
  auto tickAll = [&] {
    const double now = Seconds(shared.start);
    for (auto& bot : bots)
      bot->Tick(now);
  };
  // Everyone into a full room (bounded), then measure.
  const double settleLimit = 30 + players / 200.0;
  // The limit grows with the load: 1000 players get 30 + 5 = 35 seconds. Failed bots count as
  // ready, so one failure does not use up the whole wait.
  while (Seconds(shared.start) < settleLimit) {
    tickAll();
    const bool ready =
        std::all_of(bots.begin(), bots.end(), [](const auto& b) { return b->InFullRoom() || b->Failed(); });
    if (ready) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  int seated = 0;
  for (auto& bot : bots)
    seated += bot->InFullRoom() ? 1 : 0;
  // Bots without a full room are errors, but the run goes on with the seated ones.
  shared.errors += static_cast<uint64_t>(players - seated);
  const double begin = Seconds(shared.start);
  for (size_t i = 0; i < bots.size(); ++i)
    bots[i]->StartMeasuring(begin, static_cast<double>(i) / static_cast<double>(bots.size()));
  shared.measuring = true;
  shared.counting = true;
  uint64_t sentBefore = 0, receivedBefore = 0;
  // Totals so far are taken as a baseline, which keeps connecting and joining out of the printed
  // message counts.
  for (auto& bot : bots) {
    sentBefore += bot->Client().Stats().messagesSent;
    receivedBefore += bot->Client().Stats().messagesReceived;
  }
  while (Seconds(shared.start) < begin + options.seconds) {
    tickAll();
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  // Stops new sends only; the ticks below go on polling, and arrivals still count until counting
  // is cleared.
  shared.measuring = false;
  // A short grace for the calls still on their way; what does not come by then is lost.
  const double graceEnd = Seconds(shared.start) + 1.0;
  while (Seconds(shared.start) < graceEnd) {
    tickAll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  shared.counting = false;
  uint64_t sent = 0, received = 0;
  for (auto& bot : bots) {
    sent += bot->Client().Stats().messagesSent;
    received += bot->Client().Stats().messagesReceived;
  }
  uint64_t crossNode = 0;
  for (auto& bot : bots)
    crossNode += bot->Client().Stats().redirectsFollowed > 0 ? 1 : 0;
  // Each call has one receiver in a two-player room, so 100 sent and 97 arrived adds 3 errors. The
  // comparison guards the unsigned subtraction: arrivals can exceed this process's own calls when
  // partners live in another bench process.
  if (shared.latenciesMs.size() < shared.callsSent)
    shared.errors += shared.callsSent - shared.latenciesMs.size();
  for (auto& bot : bots)
    bot->Client().Disconnect();
  // Keeps polling for at least 100 ms after Disconnect, before the clients are destroyed.
  for (int i = 0; i < 50; ++i) {
    for (auto& bot : bots)
      bot->Client().Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Percentile relies on this order.
  std::sort(shared.latenciesMs.begin(), shared.latenciesMs.end());
  std::printf(
      "bench: rooms=%d players=%d rpc_p50_ms=%.3f rpc_p99_ms=%.3f sent=%llu received=%llu errors=%llu",
      options.rooms, players, Percentile(shared.latenciesMs, 0.50), Percentile(shared.latenciesMs, 0.99),
      static_cast<unsigned long long>(sent - sentBefore),
      static_cast<unsigned long long>(received - receivedBefore),
      static_cast<unsigned long long>(shared.errors));
  // The extra fields appear only with several nodes. The second counts bots that followed at least
  // one redirect, each once.
  if (nodes > 1) {
    std::printf(" nodes=%zu cross_node_rooms=%llu", nodes, static_cast<unsigned long long>(crossNode));
  }
  std::printf("\n");
  std::fflush(stdout);
  return shared.errors == 0 ? 0 : 1;
}

}  // namespace rooms
