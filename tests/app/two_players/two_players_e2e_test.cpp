// Two headless games play each other: each logs in against the real local backend, opens the lobby
// from the menu and meets the other through a real switchback-rooms server; the room master
// starts the match for both, spawns the enemies both see, one character dies first and the other
// device wins. The games run on the real clock (they share no other), so this waits, bounded.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "game_process.h"
#include "support/backend_process.h"
#include "support/rooms_process.h"

namespace {

using two_players::Game;
using two_players::MatchLine;
using two_players::MatchLines;

int FirstEnemiesSeen(const std::string& output) {
  std::smatch m;
  if (!std::regex_search(output, m, std::regex(R"(autoplay: enemies seen in the match: (\d+))"))) return -1;
  return std::stoi(m[1]);
}

TEST(TwoPlayersE2E, TwoGamesMeetInOneRoomAndTheFirstToCrashLoses) {
  test_support::BackendProcess backend;
  backend.SetGameVersion("switchback", SWITCHBACK_VERSION);
  test_support::RoomsOptions roomsOptions;
  roomsOptions.authUrl = backend.BaseUrl();  // the room server checks the players' tokens there
  test_support::RoomsProcess rooms(roomsOptions);
  test_support::TempFolder folder;
  const std::vector<std::string> env{
      "SWITCHBACK_BASE_URL=" + backend.BaseUrl(), "SWITCHBACK_SIGNING_KEY=" + backend.SigningKey(),
      "SWITCHBACK_ROOMS_URL=" + rooms.Url(), "SWITCHBACK_LAUNCHER_INSTALLED=1"};

  constexpr double kSeconds = 150;
  Game first(folder.Path() / "first", backend.Token(backend.AddUser()), env, kSeconds);
  ASSERT_TRUE(first.Started());
  // A little later, as a second person would: it finds the first one's room.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  Game second(folder.Path() / "second", backend.Token(backend.AddUser()), env, kSeconds - 3);
  ASSERT_TRUE(second.Started());

  // Both have finished a match (bounded by the runs' own end).
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(static_cast<int>(kSeconds) + 20);
  while (std::chrono::steady_clock::now() < deadline &&
         (MatchLines(first.Output()).empty() || MatchLines(second.Output()).empty()))
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_EQ(second.Wait(), 0);
  const std::string a = first.Output(), b = second.Output();
  const std::vector<MatchLine> linesA = MatchLines(a), linesB = MatchLines(b);
  ASSERT_FALSE(linesA.empty()) << a;
  ASSERT_FALSE(linesB.empty()) << b;
  const MatchLine& ma = linesA.front();
  const MatchLine& mb = linesB.front();
  EXPECT_EQ(ma.end, "decided");
  EXPECT_EQ(mb.end, "decided");

  // One room, exactly one room master, and both loaded the match scene (build index 7).
  EXPECT_EQ(ma.room, mb.room);
  EXPECT_NE(ma.room.rfind("Room", 0), std::string::npos);
  EXPECT_EQ(ma.master + mb.master, 1);
  EXPECT_NE(a.find("scene loaded: MultiplayerGameScene"), std::string::npos);
  EXPECT_NE(b.find("scene loaded: MultiplayerGameScene"), std::string::npos);
  // The room master spawns; the other screen shows its enemies too.
  const std::string& other = ma.master == 1 ? b : a;
  EXPECT_GT(FirstEnemiesSeen(other), 0) << other;

  // One lost, the other won; entry -1 for both, +1 for the winner (the balances started at 0 and
  // a balance under the price buys no buff).
  ASSERT_TRUE((ma.result == "win" && mb.result == "lose") || (ma.result == "lose" && mb.result == "win"))
      << ma.result << " / " << mb.result;
  const MatchLine& winner = ma.result == "win" ? ma : mb;
  const MatchLine& loser = ma.result == "win" ? mb : ma;
  EXPECT_EQ(winner.coin, 0);
  EXPECT_EQ(loser.coin, -1);
  EXPECT_GT(ma.seconds, 1);
  // What each game stored when it quit is its balance after its last match.
  EXPECT_EQ(first.StoredCoin(), linesA.back().coin);
  EXPECT_EQ(second.StoredCoin(), linesB.back().coin);
  // No token reaches a log.
  EXPECT_EQ(a.find("access_token="), std::string::npos);
}

}  // namespace
