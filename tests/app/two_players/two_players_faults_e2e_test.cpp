// Two headless games play each other over a bad network: each reaches the real room server through
// a fault relay of its own (tests/support), both start in the same second, and a fault from the
// table hits them once the match is on. On loss, delay and a 5 s cut of one game the match is
// finished with a decided result that both sides agree on; a rival that is killed, or a room
// server that is killed, ends the match with no winner on a panel that says so, each noticed within
// its bound. The games run on the real clock (they share no other), so this waits, bounded.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game_process.h"
#include "support/backend_process.h"
#include "support/rooms_process.h"
#include "support/udp_fault_relay.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test_support::LinkFaults;
using test_support::UdpFaultRelay;
using two_players::Game;
using two_players::MatchLine;
using two_players::MatchLines;

enum class Event { None, CutSecond5s, KillSecond, KillServer };

struct Row {
  const char* what;
  LinkFaults faults;
  Event event;
};

constexpr const char* kMatchLoaded = "scene loaded: MultiplayerGameScene";
constexpr const char* kWaitingNote = "match: Waiting for your rival";

// A game's first match line and when this test first saw it.
struct Seen {
  std::optional<MatchLine> line;
  Clock::time_point at{};
};

void Look(const Game& game, Seen& seen) {
  if (seen.line) return;
  const auto lines = MatchLines(game.Output());
  if (lines.empty()) return;
  seen.line = lines.front();
  seen.at = Clock::now();
}

double SecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

TEST(TwoPlayersFaultsE2E, MatchesEndWithAResultBothAgreeOnOrWithWhatHappened) {
  const Row rows[] = {
      {"clean", {}, Event::None},
      {"5 % loss", {0.05, 0, 0}, Event::None},
      {"100 +- 30 ms", {0, 100, 30}, Event::None},
      {"a 5 s cut of one game", {}, Event::CutSecond5s},
      {"the rival killed", {}, Event::KillSecond},
      {"the room server killed", {}, Event::KillServer},
  };
  test_support::BackendProcess backend;
  backend.SetGameVersion("switchback", SWITCHBACK_VERSION);
  uint64_t seed = 40;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    test_support::RoomsOptions roomsOptions;
    roomsOptions.authUrl = backend.BaseUrl();
    test_support::RoomsProcess rooms(roomsOptions);
    UdpFaultRelay linkFirst(rooms.Port(), row.faults, ++seed), linkSecond(rooms.Port(), row.faults, ++seed);
    test_support::TempFolder folder;
    auto env = [&](const UdpFaultRelay& link) {
      return std::vector<std::string>{
          "SWITCHBACK_BASE_URL=" + backend.BaseUrl(), "SWITCHBACK_SIGNING_KEY=" + backend.SigningKey(),
          "SWITCHBACK_ROOMS_URL=" + link.Url(), "SWITCHBACK_LAUNCHER_INSTALLED=1"};
    };
    constexpr double kSeconds = 240;
    Game first(folder.Path() / "first", backend.Token(backend.AddUser()), env(linkFirst), kSeconds);
    Game second(folder.Path() / "second", backend.Token(backend.AddUser()), env(linkSecond), kSeconds);
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(second.Started());

    // Both opened the match (they met in one room from a simultaneous start).
    const auto start = Clock::now();
    while (Clock::now() - start < 90s && (first.Output().find(kMatchLoaded) == std::string::npos ||
                                          second.Output().find(kMatchLoaded) == std::string::npos))
      std::this_thread::sleep_for(50ms);
    ASSERT_NE(first.Output().find(kMatchLoaded), std::string::npos) << first.Output();
    ASSERT_NE(second.Output().find(kMatchLoaded), std::string::npos) << second.Output();
    const double meetSeconds = SecondsBetween(start, Clock::now());

    // A second into the match, the fault.
    std::this_thread::sleep_for(1s);
    Seen a, b;
    Look(first, a);
    Look(second, b);
    ASSERT_FALSE(a.line || b.line) << "the match was over before the fault: " << first.Output();
    const auto eventAt = Clock::now();
    if (row.event == Event::CutSecond5s) linkSecond.CutFor(5s);
    if (row.event == Event::KillSecond) second.Kill();
    if (row.event == Event::KillServer) rooms.Kill();

    // Until the sides that are still there have said how their match ended.
    // The first game's note that its rival went quiet, when the second's link is cut or it died.
    const bool secondSpeaks = row.event != Event::KillSecond;
    const bool rivalQuiet = row.event == Event::CutSecond5s || row.event == Event::KillSecond;
    std::optional<Clock::time_point> waitingAt;
    while (Clock::now() - eventAt < 180s && (!a.line || (secondSpeaks && !b.line))) {
      Look(first, a);
      if (secondSpeaks) Look(second, b);
      if (rivalQuiet && !waitingAt && first.Output().find(kWaitingNote) != std::string::npos)
        waitingAt = Clock::now();
      std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(a.line) << first.Output();
    if (secondSpeaks) {
      ASSERT_TRUE(b.line) << second.Output();
    }
    const double noticeA = SecondsBetween(eventAt, a.at);
    std::printf("[ row ] %s: met after %.1f s; first: result=%s end=%s room=%s after %.2f s", row.what,
                meetSeconds, a.line->result.c_str(), a.line->end.c_str(), a.line->room.c_str(), noticeA);
    if (b.line)
      std::printf("; second: result=%s end=%s room=%s after %.2f s", b.line->result.c_str(),
                  b.line->end.c_str(), b.line->room.c_str(), SecondsBetween(eventAt, b.at));
    if (waitingAt) std::printf("; waiting note after %.2f s", SecondsBetween(eventAt, *waitingAt));
    std::printf("\n");
    std::fflush(stdout);
    if (rivalQuiet) {
      // Said after about a second and a half of silence (the bound allows for a busy machine).
      ASSERT_TRUE(waitingAt) << first.Output();
      EXPECT_LT(SecondsBetween(eventAt, *waitingAt), 3);
    }
    const std::string outA = first.Output(), outB = second.Output();
    first.Kill();
    second.Kill();

    switch (row.event) {
      case Event::None:
      case Event::CutSecond5s: {
        // The match was played to its end: one lost, the other won, in one room with one master.
        const MatchLine &ma = *a.line, &mb = *b.line;
        EXPECT_EQ(ma.room, mb.room);
        EXPECT_EQ(ma.master + mb.master, 1);
        EXPECT_EQ(ma.end, "decided");
        EXPECT_EQ(mb.end, "decided");
        ASSERT_TRUE((ma.result == "win" && mb.result == "lose") ||
                    (ma.result == "lose" && mb.result == "win"))
            << ma.result << " / " << mb.result;
        EXPECT_EQ((ma.result == "win" ? ma : mb).coin, 0);    // -1 to enter, +1 for the win
        EXPECT_EQ((ma.result == "lose" ? ma : mb).coin, -1);  // -1 to enter
        if (row.event == Event::CutSecond5s) {
          // The first waited for its rival; the second reconnected by itself and played on.
          EXPECT_NE(outB.find("match: Reconnecting"), std::string::npos) << outB;
        }
        break;
      }
      case Event::KillSecond:
        // No winner: the survivor is told once the rival's seat runs out (10 s from the last thing
        // heard), and keeps only what it paid to enter.
        EXPECT_EQ(a.line->result, "none");
        EXPECT_EQ(a.line->end, "opponent-left");
        EXPECT_EQ(a.line->coin, -1);
        EXPECT_GT(noticeA, 8);
        EXPECT_LT(noticeA, 11.5);
        break;
      case Event::KillServer:
        // No winner on either side, each told at once: the server's machine refuses their datagrams.
        for (const Seen* side : {&a, &b}) {
          EXPECT_EQ(side->line->result, "none");
          EXPECT_EQ(side->line->end, "connection-lost");
          EXPECT_EQ(side->line->coin, -1);
          EXPECT_LT(SecondsBetween(eventAt, side->at), 3);
        }
        EXPECT_EQ(a.line->room, b.line->room);
        break;
    }
    // No token reaches a log.
    EXPECT_EQ(outA.find("access_token="), std::string::npos);
  }
}

}  // namespace
