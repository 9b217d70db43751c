// The API client against the real local backend service: every endpoint, the signature checked by
// the service, and refusals reaching the caller with the service's own success and message.
#include "api_fixture.h"
#include "engine/core/log.h"
#include "sdk/records/records.h"
#include "support/backend_process.h"
#include "support/misbehaving_proxy.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <memory>

namespace {

using OrvikSDK::ApiConnection;
using test_support::BackendProcess;

constexpr const char* kGame = "switchback";

class BackendE2e : public api_test::ApiTest {
 protected:
  static void SetUpTestSuite() {
    backend_ = std::make_unique<BackendProcess>();
    backend_->SetGameVersion(kGame, "0.1.0");
  }
  static void TearDownTestSuite() { backend_.reset(); }

  BackendE2e() {
    ApiConnection::BaseURL = backend_->BaseUrl();
    ApiConnection::SetSecret(backend_->SigningKey().data());
  }

  struct Player {
    std::int64_t id;
    std::string token;
  };
  Player NewPlayer(const char* coins = nullptr) {
    Player player{backend_->AddUser(), ""};
    if (coins != nullptr) backend_->AddCoins(player.id, coins);
    player.token = backend_->Token(player.id);
    return player;
  }

  template <class T, class Call>
  T Run(Call call) {
    std::optional<T> answer;
    call([&answer](T a) { answer = std::move(a); });
    EXPECT_TRUE(Await(answer));
    return answer.value_or(T{});
  }

  UserResponse Me(const std::string& token) {
    return Run<UserResponse>([&](auto cb) { ApiConnection::GetMe<UserResponse>(token, cb); });
  }

  Response<JoinGame> Join(const JoinGame& join, const std::string& token) {
    return Run<Response<JoinGame>>(
        [&](auto cb) { ApiConnection::JoinGame<Response<JoinGame>>(join, kGame, token, cb); });
  }

  static inline std::unique_ptr<BackendProcess> backend_;
};

TEST_F(BackendE2e, ProfileOfTheTokensOwner) {
  const Player player = NewPlayer("12.5");
  const UserResponse me = Me(player.token);
  EXPECT_TRUE(me.success) << me.message;
  ASSERT_TRUE(me.user);
  EXPECT_EQ(me.user->id, player.id);
  EXPECT_EQ(me.user->coin, "12.5");
  EXPECT_FALSE(me.user->under_construction);
  ASSERT_TRUE(me.tokens);
  EXPECT_FALSE(me.tokens->access_token.empty());
  EXPECT_FALSE(me.tokens->refresh_token.empty());
  // The fresh tokens work in turn.
  EXPECT_TRUE(Me(me.tokens->access_token).success);
  const auto refreshed = Run<Response<Tokens>>(
      [&](auto cb) { ApiConnection::Refresh<Response<Tokens>>(me.tokens->refresh_token, cb); });
  EXPECT_TRUE(refreshed.success) << refreshed.message;
  ASSERT_TRUE(refreshed.result);
  EXPECT_TRUE(Me(refreshed.result->access_token).success);
}

TEST_F(BackendE2e, HealthGivesTheServiceClock) {
  const auto time = Run<TimeResponse>([](auto cb) { ApiConnection::GetCurrentTime<TimeResponse>(cb); });
  EXPECT_TRUE(time.success);
  EXPECT_GT(time.timestamp, 1'700'000'000);
  EXPECT_EQ(time.date.size(), 19u);
}

TEST_F(BackendE2e, SignedJoinsBookCoinsAndStoreTheDocument) {
  const Player player = NewPlayer("100");
  EXPECT_TRUE(Join(JoinGame(0, "{}"), player.token).success);
  EXPECT_TRUE(Join(JoinGame(-10, "{}"), player.token).success);
  EXPECT_TRUE(Join(JoinGame(25, "{}"), player.token).success);
  // The other two answer records the game's callers use read the same answer.
  EXPECT_TRUE(Run<Response<UserLogin>>([&](auto cb) {
                ApiConnection::JoinGame<Response<UserLogin>>(JoinGame(0, "{}"), kGame, player.token, cb);
              }).success);
  EXPECT_TRUE(Run<Response<UserResponse>>([&](auto cb) {
                ApiConnection::JoinGame<Response<UserResponse>>(JoinGame(0, "{}"), kGame, player.token, cb);
              }).success);
  const std::string document =
      R"({"Collection":{"PlayerData":{"Exp":12,"SkinIDs":[0,3],"CurrentSkinID":3}}})";
  EXPECT_TRUE(Join(JoinGame(0, document), player.token).success);
  EXPECT_EQ(backend_->Ledger(player.id, kGame), (std::vector<std::string>{"-10", "25"}));

  const UserResponse me = Me(player.token);
  ASSERT_TRUE(me.user);
  EXPECT_EQ(me.user->coin, "115");
  ASSERT_EQ(me.user->games.size(), 1u);
  const Game& game = me.user->games[0];
  EXPECT_EQ(game.game_slug, kGame);
  EXPECT_EQ(game.version, "0.1.0");
  EXPECT_EQ(records::WriteJsonText(game.config), document);
}

TEST_F(BackendE2e, RefusalsReachTheCallerWithTheServicesMessage) {
  engine::LogCapture log;
  const Player player = NewPlayer("5");
  const auto broke = Join(JoinGame(-6, "{}"), player.token);
  EXPECT_FALSE(broke.success);
  EXPECT_EQ(broke.message, "Insufficient balance");

  ApiConnection::SetSecret("ffffffffffffffffffffffffffffffff");
  const auto forged = Join(JoinGame(-1, "{}"), player.token);
  EXPECT_FALSE(forged.success);
  EXPECT_EQ(forged.message, "Request signature invalid");
  ApiConnection::SetSecret(backend_->SigningKey().data());
  EXPECT_EQ(backend_->Ledger(player.id, kGame), std::vector<std::string>{});

  const UserResponse expired = Me(backend_->Token(player.id, -10));
  EXPECT_FALSE(expired.success);
  EXPECT_EQ(expired.message, "Authorization token invalid or expired");
  EXPECT_FALSE(expired.user);
  EXPECT_TRUE(
      log.Contains(engine::LogLevel::Warning, "Status Code: 401-Unauthorized Message: {\"success\":false"))
      << log.Joined();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Status Code: 422-"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Status Code: 403-"));
  EXPECT_EQ(log.Lines().size(), 3u) << log.Joined();
  for (const auto& line : log.Lines())
    EXPECT_EQ(line.text.find(player.token), std::string::npos);
}

TEST_F(BackendE2e, SignatureOutsideTheServicesWindowIsRefused) {
  const Player player = NewPlayer("5");
  const auto now = std::chrono::system_clock::now();
  ApiConnection::SetClock([now] { return now - std::chrono::minutes(10); });
  const auto stale = Join(JoinGame(-1, "{}"), player.token);
  EXPECT_FALSE(stale.success);
  EXPECT_EQ(stale.message, "Request timestamp outside the accepted window");
  ApiConnection::SetClock({});
  EXPECT_TRUE(Join(JoinGame(-1, "{}"), player.token).success);
  EXPECT_EQ(backend_->Ledger(player.id, kGame), (std::vector<std::string>{"-1"}));
}

TEST_F(BackendE2e, MaintenanceShowsInTheProfile) {
  const Player player = NewPlayer();
  backend_->SetMaintenance(true);
  const UserResponse during = Me(player.token);
  backend_->SetMaintenance(false);
  ASSERT_TRUE(during.user);
  EXPECT_TRUE(during.user->under_construction);
  EXPECT_FALSE(Me(player.token).user->under_construction);
}

TEST_F(BackendE2e, CollectiblesListFilteredByOwner) {
  const Player player = NewPlayer();
  const Player other = NewPlayer();
  const auto first = backend_->AddNft(player.id, "#ff0000");
  const auto second = backend_->AddNft(player.id, "#00ff00");
  backend_->AddNft(other.id, "#0000ff");
  const ListRequest request(
      1, 1000, "id", "desc",
      R"({"is_listed":0,"collection_id":1,"owner_id":)" + std::to_string(player.id) + "}");
  const auto page = Run<ListResponse<NFT>>(
      [&](auto cb) { ApiConnection::ListNFTs<ListResponse<NFT>>(request, player.token, cb); });
  EXPECT_TRUE(page.success) << page.message;
  EXPECT_EQ(page.total_count, 2);
  ASSERT_EQ(page.result.size(), 2u);
  EXPECT_EQ(page.result[0].id, second);
  EXPECT_EQ(page.result[1].id, first);
  EXPECT_FALSE(page.result[0].image.empty());
  // Another player's collectibles name their owner by the public members only; the rest of the
  // record reads as its defaults.
  const Player onlooker = NewPlayer("40");
  const auto seen = Run<ListResponse<NFT>>(
      [&](auto cb) { ApiConnection::ListNFTs<ListResponse<NFT>>(request, onlooker.token, cb); });
  ASSERT_TRUE(seen.success) << seen.message;
  ASSERT_EQ(seen.result.size(), 2u);
  ASSERT_TRUE(seen.result[0].owner);
  const User& owner = *seen.result[0].owner;
  EXPECT_EQ(owner.id, player.id);
  EXPECT_EQ(owner.username, "player" + std::to_string(player.id));
  EXPECT_FALSE(owner.image.empty());
  EXPECT_EQ(owner.email, "");
  EXPECT_EQ(owner.coin, "");
  EXPECT_EQ(owner.unique_id, "");
  EXPECT_TRUE(owner.roles.empty());
}

TEST_F(BackendE2e, GameItemsListFindAndBuy) {
  const Player player = NewPlayer("1000");
  const ListRequest request(1, 20, "id", "asc", "{}");
  const auto items = Run<ListResponse<GameItem>>(
      [&](auto cb) { ApiConnection::GameItemList<ListResponse<GameItem>>(request, player.token, cb); });
  EXPECT_TRUE(items.success) << items.message;
  ASSERT_FALSE(items.result.empty());
  const GameItem& item = items.result[0];

  const auto found = Run<Response<GameItem>>(
      [&](auto cb) { ApiConnection::FindGameItem<Response<GameItem>>(item.id, player.token, cb); });
  EXPECT_TRUE(found.success);
  ASSERT_TRUE(found.result);
  EXPECT_EQ(found.result->slug, item.slug);

  const auto bought = Run<Response<GameItem>>(
      [&](auto cb) { ApiConnection::BuyGameItem<Response<GameItem>>(item.id, player.token, cb); });
  EXPECT_TRUE(bought.success) << bought.message;
  const auto missing = Run<Response<GameItem>>(
      [&](auto cb) { ApiConnection::FindGameItem<Response<GameItem>>(999999, player.token, cb); });
  EXPECT_FALSE(missing.success);
}

TEST_F(BackendE2e, ARoomTicketIsIssuedForTheAppAndRedeemedOnceForItsPlayer) {
  const Player player = NewPlayer();
  const auto answer = Run<Response<RoomTicket>>(
      [&](auto cb) { ApiConnection::GetRoomTicket<Response<RoomTicket>>("switchback", player.token, cb); });
  ASSERT_TRUE(answer.success) << answer.message;
  ASSERT_TRUE(answer.result);
  EXPECT_EQ(answer.result->expires_in, 120);
  EXPECT_FALSE(answer.result->ticket.empty());
  EXPECT_EQ(answer.result->ticket.find(player.token), std::string::npos);
  // What the room server does with it.
  httplib::Client room_server(backend_->Host(), backend_->Port());
  const std::string redeem =
      nlohmann::json{{"ticket", answer.result->ticket}, {"app_id", "switchback"}}.dump();
  const auto first = room_server.Post("/rooms/tickets/redeem", redeem, "application/json");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 200);
  EXPECT_EQ(nlohmann::json::parse(first->body)["result"]["user_id"], std::to_string(player.id));
  const auto second = room_server.Post("/rooms/tickets/redeem", redeem, "application/json");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->status, 401);
  const auto refused = Run<Response<RoomTicket>>(
      [&](auto cb) { ApiConnection::GetRoomTicket<Response<RoomTicket>>("switchback", "not-a-token", cb); });
  EXPECT_FALSE(refused.success);
  EXPECT_FALSE(refused.result);
}

// The backend handles the purchase and its answer is cut on the way back: the client asks once
// more with the same key, hears the first outcome, and the item is paid for once.
TEST_F(BackendE2e, APurchaseWhoseAnswerIsLostIsAskedForAgainAndPaidOnce) {
  const Player player = NewPlayer("100");
  test_support::MisbehavingProxy proxy(backend_->Port());
  proxy.AddRule(test_support::MisbehavingProxy::Fault::CutAnswer, "GET", "/game_item/buy/");
  ApiConnection::BaseURL = proxy.BaseUrl();
  const auto bought = Run<Response<GameItem>>(
      [&](auto cb) { ApiConnection::BuyGameItem<Response<GameItem>>(2, player.token, cb); });
  EXPECT_TRUE(bought.success) << bought.message;
  ASSERT_TRUE(bought.result);
  EXPECT_EQ(bought.result->id, 2);
  EXPECT_EQ(proxy.Cut(), 1);
  EXPECT_EQ(proxy.Passed(), 1);
  EXPECT_EQ(backend_->Ledger(player.id), (std::vector<std::string>{"100", "-15"}));
}

}  // namespace
