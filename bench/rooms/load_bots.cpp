#include "load_bots.h"

#include <enet/enet.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <span>
#include <stdexcept>
#include <unordered_map>
#include <variant>

#include "engine/net/position_datagrams.h"
#include "engine/net/room_protocol.h"

namespace rooms_bench {
namespace {

namespace wire = engine::net::wire;
using Clock = std::chrono::steady_clock;

int64_t NowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

// A position's send time travels in its x, in microseconds modulo this: whole numbers below 2^24
// are exact in a float32, so the receiver reads the time back to the microsecond.
constexpr int64_t kStampWrap = 16'000'000;
constexpr uint32_t kCallView = 1;  // a scene view: every player may call through it
constexpr int64_t kJoinRetryMicros = 20'000;
// A message sent in the measured window that comes later than this after it counts as lost.
constexpr std::chrono::milliseconds kLateArrivalGrace{250};
constexpr int kConnectsPerSecondPerThread = 500;  // a burst of handshakes would overrun the server's socket

// Times in 20 µs bins up to 4 s; anything later counts in the last bin.
class Histogram {
 public:
  void Add(int64_t micros) {
    const auto bin = std::clamp<int64_t>(micros / kBinMicros, 0, kBins - 1);
    ++bins_[static_cast<size_t>(bin)];
    ++count_;
  }
  void Merge(const Histogram& other) {
    for (size_t i = 0; i < bins_.size(); ++i)
      bins_[i] += other.bins_[i];
    count_ += other.count_;
  }
  void Clear() {
    std::fill(bins_.begin(), bins_.end(), 0);
    count_ = 0;
  }
  double PercentileMs(double p) const {
    if (count_ == 0) return 0;
    const auto rank = static_cast<uint64_t>(p * static_cast<double>(count_ - 1));
    uint64_t seen = 0;
    for (size_t i = 0; i < bins_.size(); ++i) {
      seen += bins_[i];
      if (seen > rank) return static_cast<double>((static_cast<int64_t>(i) + 1) * kBinMicros) / 1000.0;
    }
    return static_cast<double>(kBins * kBinMicros) / 1000.0;
  }

 private:
  static constexpr int64_t kBinMicros = 20;
  static constexpr int64_t kBins = 200'000;
  std::vector<uint32_t> bins_ = std::vector<uint32_t>(kBins);
  uint64_t count_ = 0;
};

enum class BotState { Connecting, Greeting, Joining, Seated };

struct Bot {
  ENetPeer* peer = nullptr;
  size_t host = 0;
  int room = 0;
  bool creator = false;
  BotState state = BotState::Connecting;
  bool connectStarted = false;
  bool playing = false;
  int actor = 1;
  uint32_t key = 0;  // positions outside ENet, once the server gave one (the room server only)
  int64_t nextPosition = 0, nextCall = 0, retryAt = 0;
};

// ENet's hook has no user pointer: the shard whose hosts this thread services.
thread_local Load::Shard* servicing = nullptr;

}  // namespace

struct Load::Shard {
  std::mutex mutex;  // everything below, between the shard's thread and Measure
  std::vector<ENetHost*> hosts;
  std::vector<Bot> bots;
  std::vector<bool> dirty;  // hosts with packets queued since their last flush
  int epoll = -1;
  std::atomic<int> seated{0};
  size_t connected = 0;  // bots whose connect has been started
  uint64_t positionsSent = 0, positionsReceived = 0, callsSent = 0, callsReceived = 0, messages = 0;
  uint64_t datagramBase = 0, byteBase = 0;
  Histogram positions, calls, lag;
  std::vector<uint8_t> encoded;
  wire::Message message;
  wire::DecodeScratch scratch;
  std::unordered_map<uint32_t, size_t> keys;  // position key -> bot
  // What the shard's thread does with a message it got, whichever way it came.
  std::function<void(Bot&, std::span<const uint8_t>, int64_t)> receive;

  ~Shard() {
    for (ENetHost* host : hosts)
      enet_host_destroy(host);
    if (epoll >= 0) close(epoll);
  }
  uint64_t Bytes() const {
    uint64_t total = 0;
    for (const ENetHost* host : hosts)
      total += host->totalReceivedData;
    return total;
  }
  uint64_t Datagrams() const {
    uint64_t total = 0;
    for (const ENetHost* host : hosts)
      total += host->totalReceivedPackets;
    return total;
  }
};

namespace {

// A position datagram outside ENet, to the bot whose key it carries.
int TakeOutsideEnet(ENetHost* host, ENetEvent* /*event*/) {
  uint32_t key = 0;
  std::span<const uint8_t> message;
  if (!engine::net::ReceivedPositionDatagram(*host, key, message)) return 0;
  Load::Shard* shard = servicing;
  if (!shard) return 1;
  auto it = shard->keys.find(key);
  if (it == shard->keys.end()) return 1;
  Bot& bot = shard->bots[it->second];
  bot.peer->lastReceiveTime = host->serviceTime;  // heard: ENet need not ping the server
  shard->receive(bot, message, NowMicros());
  return 1;
}

}  // namespace

Load::Load(LoadOptions options) : options_(options) {
  const int rooms = options_.players / 2;
  const int threads = std::max(1, std::min(options_.threads, rooms));
  for (int t = 0; t < threads; ++t) {
    auto shard = std::make_unique<Shard>();
    shard->epoll = epoll_create1(EPOLL_CLOEXEC);
    // Rooms are dealt round the threads; both bots of a room live on the same one.
    for (int room = t; room < rooms; room += threads) {
      for (int seat = 0; seat < 2; ++seat) {
        if (shard->bots.size() % static_cast<size_t>(options_.botsPerSocket) == 0) {
          ENetHost* host = enet_host_create(nullptr, static_cast<size_t>(options_.botsPerSocket), 2, 0, 0);
          if (!host) throw std::runtime_error("load: cannot create a client host");
          host->intercept = TakeOutsideEnet;
          epoll_event watch{};
          watch.events = EPOLLIN;
          watch.data.u64 = shard->hosts.size();
          epoll_ctl(shard->epoll, EPOLL_CTL_ADD, host->socket, &watch);
          shard->hosts.push_back(host);
          shard->dirty.push_back(false);
        }
        Bot bot;
        bot.host = shard->hosts.size() - 1;
        bot.room = room;
        bot.creator = seat == 0;
        shard->bots.push_back(bot);
      }
    }
    shards_.push_back(std::move(shard));
  }
  const int total = rooms * 2;
  size_t base = 0;
  for (auto& owned : shards_) {
    Shard* shard = owned.get();
    threads_.emplace_back([this, shard, base, total] {
      const auto send = [&](Bot& bot, const wire::Message& m, bool reliable) {
        if (!wire::Encode(m, shard->encoded)) return;
        ENetPacket* packet = enet_packet_create(shard->encoded.data(), shard->encoded.size(),
                                                reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        if (enet_peer_send(bot.peer, reliable ? wire::kReliableChannel : wire::kPositionChannel, packet) !=
            0) {
          enet_packet_destroy(packet);
        }
        shard->dirty[bot.host] = true;
      };
      const auto sendOutsideEnet = [&](Bot& bot, const wire::Message& m) {
        if (!wire::Encode(m, shard->encoded)) return;
        engine::net::SendPositionDatagram(shard->hosts[bot.host]->socket, bot.peer->address, bot.key,
                                          shard->encoded);
      };
      const auto join = [&](Bot& bot) {
        wire::Message m;
        const std::string name = "capacity-" + std::to_string(getpid()) + "-" + std::to_string(bot.room);
        m.name = name;
        if (bot.creator) {
          m.kind = wire::Kind::CreateRoom;
          m.maxPlayers = 2;
        } else {
          m.kind = wire::Kind::JoinRoom;
        }
        send(bot, m, true);
        bot.state = BotState::Joining;
      };
      const auto seat = [&](Bot& bot) {
        bot.state = BotState::Seated;
        ++shard->seated;
      };
      const auto receive = [&](Bot& bot, std::span<const uint8_t> bytes, int64_t now) {
        const bool counting = counting_.load(std::memory_order_relaxed);
        if (counting) ++shard->messages;
        if (wire::Decode(bytes, shard->message, shard->scratch) != wire::DecodeError::None) return;
        const wire::Message& m = shard->message;
        switch (m.kind) {
          case wire::Kind::Welcome:
            join(bot);
            break;
          case wire::Kind::Joined:
            bot.actor = m.actor;
            seat(bot);
            break;
          case wire::Kind::PositionKey:  // as the game's client does: positions outside ENet from now on
            bot.key = m.key;
            shard->keys[m.key] = static_cast<size_t>(&bot - shard->bots.data());
            break;
          case wire::Kind::RoomFailed:
            if (!bot.creator) bot.retryAt = now + kJoinRetryMicros;  // the partner's room is not made yet
            break;
          case wire::Kind::Position:  // as the bare relay passes it on
          case wire::Kind::PositionEvent: {
            const auto sent = static_cast<int64_t>(m.position[0]);
            const int64_t age = ((now % kStampWrap) - sent + kStampWrap) % kStampWrap;
            if (!SentInWindow(now - age)) break;
            ++shard->positionsReceived;
            shard->positions.Add(age);
          } break;
          case wire::Kind::Rpc:
          case wire::Kind::RpcEvent:
            if (m.args.size() == 2) {
              const auto* seconds = std::get_if<int32_t>(&m.args[0]);
              const auto* micros = std::get_if<int32_t>(&m.args[1]);
              if (!seconds || !micros) break;
              const int64_t sent = int64_t{*seconds} * 1'000'000 + *micros;
              if (!SentInWindow(sent)) break;
              ++shard->callsReceived;
              shard->calls.Add(now - sent);
            }
            break;
          default:
            break;
        }
      };
      const auto drain = [&](ENetHost* host, int64_t now) {
        ENetEvent event;
        int got = enet_host_service(host, &event, 0);
        while (got > 0) {
          Bot& bot = shard->bots[reinterpret_cast<uintptr_t>(event.peer->data)];
          if (event.type == ENET_EVENT_TYPE_CONNECT) {
            // What is measured is the server: a bot does not thin out its own positions when its
            // round trips vary (ENet's throttle), so every position it schedules is sent.
            event.peer->packetThrottleDeceleration = 0;
            if (options_.target == LoadTarget::BareRelay) {
              seat(bot);
            } else {
              wire::Message hello;
              hello.kind = wire::Kind::Hello;
              hello.version = wire::kProtocolVersion;
              hello.appId = "switchback";
              hello.appVersion = "capacity";
              hello.token = "bench";
              send(bot, hello, true);
              bot.state = BotState::Greeting;
            }
          } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            receive(bot, std::span<const uint8_t>(event.packet->data, event.packet->dataLength), now);
            enet_packet_destroy(event.packet);
          } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            if (bot.state == BotState::Seated) --shard->seated;
            shard->keys.erase(bot.key);
            bot.key = 0;
            bot.state = BotState::Connecting;
            bot.playing = false;
          }
          got = enet_host_check_events(host, &event);
        }
      };

      servicing = shard;
      shard->receive = receive;
      ENetAddress address{};
      enet_address_set_host_ip(&address, "127.0.0.1");
      address.port = options_.port;
      const int64_t positionPeriod = static_cast<int64_t>(1e6 / options_.positionsPerSecond);
      const int64_t callPeriod = static_cast<int64_t>(1e6 / options_.callsPerSecond);
      const int64_t start = NowMicros();
      int64_t lastFullService = start;
      engine::net::RpcArg args[2];
      epoll_event ready[256];
      while (!stop_.load()) {
        {
          std::lock_guard lock(shard->mutex);
          int64_t now = NowMicros();
          // Connects paced, so the server's socket is not overrun by handshakes.
          const auto allowed =
              static_cast<size_t>((now - start) * kConnectsPerSecondPerThread / 1'000'000 + 1);
          while (shard->connected < std::min(allowed, shard->bots.size())) {
            Bot& bot = shard->bots[shard->connected];
            const enet_uint32 data =
                options_.target == LoadTarget::BareRelay ? static_cast<enet_uint32>(bot.room + 1) : 0;
            bot.peer = enet_host_connect(shard->hosts[bot.host], &address, wire::kChannelCount, data);
            if (bot.peer) bot.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(shard->connected));
            shard->dirty[bot.host] = true;
            ++shard->connected;
          }
          const bool playing = playing_.load();
          const bool counting = counting_.load(std::memory_order_relaxed);
          for (size_t i = 0; i < shard->bots.size(); ++i) {
            Bot& bot = shard->bots[i];
            if (bot.state == BotState::Joining && bot.retryAt != 0 && now >= bot.retryAt) {
              bot.retryAt = 0;
              join(bot);
            }
            if (!playing || bot.state != BotState::Seated) continue;
            if (!bot.playing) {  // spread over the period, so the load is even
              bot.playing = true;
              const auto slot = static_cast<int64_t>(base + i);
              bot.nextPosition = now + positionPeriod * slot / total;
              bot.nextCall = now + callPeriod * slot / total;
            }
            if (now >= bot.nextPosition) {
              if (counting) {
                shard->lag.Add(now - bot.nextPosition);
                ++shard->positionsSent;
              }
              bot.nextPosition = std::max(bot.nextPosition + positionPeriod, now - positionPeriod);
              wire::Message m;
              m.kind = wire::Kind::Position;
              m.viewId = (static_cast<uint32_t>(bot.actor) << engine::net::kActorShift) | 1u;
              m.stamp = static_cast<uint32_t>(now / 1000);
              m.position[0] = static_cast<float>(now % kStampWrap);
              if (bot.key != 0) {
                sendOutsideEnet(bot, m);
              } else {
                send(bot, m, false);
              }
            }
            if (now >= bot.nextCall) {
              if (counting) ++shard->callsSent;
              bot.nextCall = std::max(bot.nextCall + callPeriod, now - callPeriod);
              args[0] = static_cast<int32_t>(now / 1'000'000);
              args[1] = static_cast<int32_t>(now % 1'000'000);
              wire::Message m;
              m.kind = wire::Kind::Rpc;
              m.viewId = kCallView;
              m.method = "Ping";
              m.target = engine::net::RpcTarget::Others;
              m.args = args;
              send(bot, m, true);
            }
          }
          for (size_t h = 0; h < shard->hosts.size(); ++h) {
            if (!shard->dirty[h]) continue;
            shard->dirty[h] = false;
            enet_host_flush(shard->hosts[h]);
          }
          // Every host now and then, for the transport's retransmissions, pings and timeouts.
          if (now - lastFullService > 50'000) {
            lastFullService = now;
            for (ENetHost* host : shard->hosts)
              drain(host, now);
          }
        }
        // A short sleep, then whatever is ready: a bot thread that slept in epoll_wait would be woken
        // by every datagram, and on loopback the server's send pays for that wake-up, which a
        // player on another machine never costs it.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        const int n = epoll_wait(shard->epoll, ready, 256, 0);
        std::lock_guard lock(shard->mutex);
        const int64_t now = NowMicros();
        for (int i = 0; i < n; ++i)
          drain(shard->hosts[ready[i].data.u64], now);
      }
    });
    base += shard->bots.size();
  }
}

Load::~Load() {
  stop_ = true;
  for (auto& thread : threads_)
    thread.join();
}

int Load::Seat(double timeoutSeconds) {
  const int wanted = options_.players / 2 * 2;
  const auto until = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
  int seated = 0;
  while (Clock::now() < until) {
    seated = 0;
    for (auto& shard : shards_)
      seated += shard->seated.load();
    if (seated >= wanted) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (seated < wanted) {  // where the others stopped, for whoever reads the run
    int states[4] = {0, 0, 0, 0};
    for (auto& shard : shards_) {
      std::lock_guard lock(shard->mutex);
      for (const Bot& bot : shard->bots)
        ++states[static_cast<int>(bot.state)];
    }
    std::fprintf(stderr, "load: %d of %d seated; connecting %d, greeting %d, joining %d\n", seated, wanted,
                 states[0], states[1], states[2]);
  }
  return seated;
}

bool Load::SentInWindow(int64_t sentMicros) const {
  return sentMicros >= windowStart_.load(std::memory_order_relaxed) &&
         sentMicros < windowEnd_.load(std::memory_order_relaxed);
}

void Load::StartPlaying() {
  playing_ = true;
}

LoadFigures Load::Measure(double seconds) {
  for (auto& shard : shards_) {
    std::lock_guard lock(shard->mutex);
    shard->positionsSent = shard->positionsReceived = shard->callsSent = shard->callsReceived = 0;
    shard->messages = 0;
    shard->positions.Clear();
    shard->calls.Clear();
    shard->lag.Clear();
    shard->datagramBase = shard->Datagrams();
    shard->byteBase = shard->Bytes();
  }
  const auto begin = Clock::now();
  windowEnd_ = INT64_MAX;
  windowStart_ = NowMicros();
  counting_ = true;
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  windowEnd_ = NowMicros();
  counting_ = false;
  LoadFigures figures;
  figures.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  // Rates over the window itself; then what was sent in it and is still on its way is counted
  // when it comes, not as lost.
  for (auto& shard : shards_) {
    std::lock_guard lock(shard->mutex);
    figures.seated += shard->seated.load();
    figures.positionsSent += shard->positionsSent;
    figures.callsSent += shard->callsSent;
    figures.messagesReceived += shard->messages;
    figures.datagramsReceived += shard->Datagrams() - shard->datagramBase;
    figures.bytesReceived += shard->Bytes() - shard->byteBase;
  }
  std::this_thread::sleep_for(kLateArrivalGrace);
  figures.players = options_.players / 2 * 2;
  Histogram positions, calls, lag;
  for (auto& shard : shards_) {
    std::lock_guard lock(shard->mutex);
    figures.positionsReceived += shard->positionsReceived;
    figures.callsReceived += shard->callsReceived;
    positions.Merge(shard->positions);
    calls.Merge(shard->calls);
    lag.Merge(shard->lag);
  }
  figures.positionP50Ms = positions.PercentileMs(0.50);
  figures.positionP99Ms = positions.PercentileMs(0.99);
  figures.callP50Ms = calls.PercentileMs(0.50);
  figures.callP99Ms = calls.PercentileMs(0.99);
  figures.sendLagP99Ms = lag.PercentileMs(0.99);
  return figures;
}

}  // namespace rooms_bench
