// Two players in one room over a bad network: each reaches the real room server through a relay
// of its own that drops, delays or cuts datagrams from a seed. Each side sends a numbered remote
// call every 50 ms. On loss and delay nothing is lost and nobody leaves; a cut of up to 10 s is a
// pause, after which every call sent meanwhile arrives, in order, both ways; a rival that is gone
// for good, and a room server that is gone, are noticed within their bounds: a killed server at
// once (its machine refuses the datagrams), a server that falls silent (its machine gone, or every
// link to it cut) only when the seat's time is over, as nobody can tell that from a cut link.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/room_test_client.h"
#include "support/rooms_process.h"
#include "support/udp_fault_relay.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using engine::net::DisconnectCause;
using test_support::LinkFaults;
using test_support::RecordingClient;
using test_support::UdpFaultRelay;

enum class Event { None, CutRival5s, RivalGone, ServerGone, ServerSilent };

struct Case {
  const char* what;
  LinkFaults faults;
  Event event;
};

// The numbers of the ticks one side heard from the other, in arrival order.
std::vector<int> TicksFrom(const RecordingClient& listener) {
  std::vector<int> ticks;
  for (const auto& call : listener.calls)
    if (call.method == "Tick" && call.args.size() == 1) ticks.push_back(std::get<int32_t>(call.args[0]));
  return ticks;
}

// Every number from the first heard up to the last, once and in order.
bool Unbroken(const std::vector<int>& ticks) {
  for (size_t i = 1; i < ticks.size(); ++i)
    if (ticks[i] != ticks[i - 1] + 1) return false;
  return !ticks.empty();
}

TEST(NetworkFaults, TheMatchHoldsThroughLossDelayAndShortCutsAndDeparturesAreNoticed) {
  const Case cases[] = {
      {"clean", {}, Event::None},
      {"5 % loss", {0.05, 0, 0}, Event::None},
      {"100 +- 30 ms", {0, 100, 30}, Event::None},
      {"a 5 s cut of one player", {}, Event::CutRival5s},
      {"the rival gone for good", {}, Event::RivalGone},
      {"the room server gone", {}, Event::ServerGone},
      {"the room server silent", {}, Event::ServerSilent},
  };
  uint64_t seed = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::RoomsProcess server;
    UdpFaultRelay linkA(server.Port(), c.faults, ++seed), linkB(server.Port(), c.faults, ++seed);
    RecordingClient a, b;
    ASSERT_TRUE(a.client.Connect(a.Settings(linkA.Url(), "a")));
    ASSERT_TRUE(b.client.Connect(b.Settings(linkB.Url(), "b")));
    std::vector<engine::net::RoomClient*> both{&a.client, &b.client};
    ASSERT_TRUE(test_support::PollUntil(
        both, [&] { return a.connected && b.connected; }, 10s));
    ASSERT_TRUE(a.client.CreateRoom("Duel", {.maxPlayers = 2}));
    ASSERT_TRUE(test_support::PollUntil(
        both, [&] { return a.client.InRoom(); }, 10s));
    ASSERT_TRUE(b.client.JoinRoom("Duel"));
    ASSERT_TRUE(test_support::PollUntil(
        both, [&] { return b.client.InRoom() && a.entered.size() == 1; }, 10s));

    // Both tick for a while; the event happens a second in.
    int sentA = 0, sentB = 0;
    bool bAlive = true;
    auto next = Clock::now();
    const auto start = Clock::now();
    std::optional<Clock::time_point> eventAt, noticedAt;
    bool bResumed = false;
    const auto runFor = c.event == Event::None ? 3s : 16s;
    while (Clock::now() - start < runFor) {
      const auto now = Clock::now();
      if (!eventAt && now - start > 1s && c.event != Event::None) {
        eventAt = now;
        if (c.event == Event::CutRival5s) linkB.CutFor(5s);
        if (c.event == Event::RivalGone) {
          linkB.CutForever();
          bAlive = false;
        }
        if (c.event == Event::ServerGone) server.Kill();
        if (c.event == Event::ServerSilent) {
          linkA.CutForever();
          linkB.CutForever();
        }
      }
      if (now >= next) {
        next += 50ms;
        const engine::net::RpcArg tickA[] = {int32_t{++sentA}};
        if (a.client.InRoom()) a.client.SendRpc(55, "Tick", engine::net::RpcTarget::Others, tickA);
        const engine::net::RpcArg tickB[] = {int32_t{++sentB}};
        if (bAlive && b.client.InRoom()) b.client.SendRpc(55, "Tick", engine::net::RpcTarget::Others, tickB);
      }
      a.client.Poll();
      if (bAlive) b.client.Poll();
      bResumed = bResumed || b.client.IsResuming();
      if (!noticedAt && (!a.playersLeft.empty() || !a.disconnects.empty())) noticedAt = now;
      if (c.event == Event::CutRival5s && eventAt && now - *eventAt > 8s && !b.client.IsResuming() &&
          !TicksFrom(a).empty() && TicksFrom(a).back() >= sentB - 2)
        break;
      if (noticedAt && c.event != Event::CutRival5s) break;
      std::this_thread::sleep_for(1ms);
    }
    if (c.event == Event::None || c.event == Event::CutRival5s) {
      // The last ticks are still on their way over a slow link: they arrive.
      test_support::PollUntil(both, [&] {
        const auto heardA = TicksFrom(a), heardB = TicksFrom(b);
        return !heardA.empty() && heardA.back() == sentB && !heardB.empty() && heardB.back() == sentA;
      });
    }
    const double noticeSeconds =
        noticedAt && eventAt ? std::chrono::duration<double>(*noticedAt - *eventAt).count() : -1;
    std::printf(
        "[ case ] %s: A heard %zu of B's %d ticks, B heard %zu of A's %d; departure noticed after %.2f s\n",
        c.what, TicksFrom(a).size(), sentB, TicksFrom(b).size(), sentA, noticeSeconds);

    switch (c.event) {
      case Event::None:
      case Event::CutRival5s:
        // Nobody left, nothing was lost: each heard the other's every tick, in order.
        EXPECT_TRUE(a.playersLeft.empty());
        EXPECT_TRUE(a.disconnects.empty());
        EXPECT_TRUE(b.disconnects.empty());
        EXPECT_TRUE(a.client.InRoom());
        EXPECT_TRUE(b.client.InRoom());
        EXPECT_TRUE(Unbroken(TicksFrom(a)));
        EXPECT_TRUE(Unbroken(TicksFrom(b)));
        EXPECT_EQ(TicksFrom(a).size(), static_cast<size_t>(sentB));
        EXPECT_EQ(TicksFrom(b).size(), static_cast<size_t>(sentA));
        if (c.event == Event::CutRival5s) {
          EXPECT_TRUE(bResumed);
        }
        break;
      case Event::RivalGone:
        // The seat's time (10 s by default) from the last thing heard.
        ASSERT_GT(noticeSeconds, 0);
        EXPECT_LT(noticeSeconds, 11.5);
        EXPECT_GT(noticeSeconds, 8);
        EXPECT_EQ(a.playersLeft, std::vector<int>{2});
        EXPECT_TRUE(a.disconnects.empty());
        break;
      case Event::ServerGone:
        // Refused: the next datagram after the kill is answered by the system, well within 3 s
        // (the link's pings alone go every half second).
        ASSERT_GT(noticeSeconds, 0);
        EXPECT_LT(noticeSeconds, 3);
        EXPECT_TRUE(linkA.Refused());
        ASSERT_FALSE(a.disconnects.empty());
        EXPECT_EQ(a.disconnects.front(), DisconnectCause::ConnectionLost);
        EXPECT_TRUE(a.playersLeft.empty());
        break;
      case Event::ServerSilent:
        // Silence looks like a drop until the seat's time is over (10 s from the last answer);
        // the last reconnect attempt may end up to a retransmission later.
        ASSERT_GT(noticeSeconds, 0);
        EXPECT_GT(noticeSeconds, 8);
        EXPECT_LT(noticeSeconds, 13);
        ASSERT_FALSE(a.disconnects.empty());
        EXPECT_EQ(a.disconnects.front(), DisconnectCause::ConnectionLost);
        break;
    }
  }
}

}  // namespace
