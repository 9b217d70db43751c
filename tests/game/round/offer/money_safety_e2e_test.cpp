// Money and the round when the network or the window misbehaves, against the real backend: a
// coin-moving join whose answer is cut after the backend booked it (through a proxy that cuts
// answers), and focus loss under an open continue offer.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/http/http_client.h"
#include "engine/prefs/prefs.h"
#include "game/data/game_config_keys.h"
#include "game/data/game_data_manager.h"
#include "game/data/pref_keys.h"
#include "game/round/camera_background.h"
#include "game/round/round_data.h"
#include "offer_world.h"
#include "sdk/api/api_connection.h"
#include "sdk/api/request_bodies.h"
#include "sdk/records/records.h"
#include "support/misbehaving_proxy.h"

namespace {

using offer_test::OfferWorld;
using test_support::BackendProcess;
using test_support::MisbehavingProxy;

// Whether the backend answers a repeat of the same signed join with its first outcome and books
// nothing (sent straight to it, for a player of its own). Backends before that behaviour book the
// repeat again, and then exactly-once booking cannot hold whatever the game does.
bool BackendTakesARepeatOnce(BackendProcess& backend) {
  const std::int64_t probe = backend.AddUser();
  engine::HttpRequest request;
  request.method = "POST";
  request.url = backend.BaseUrl() + "/game/join/" + game_test::kGameSlug;
  const std::string timestamp = OrvikSDK::ApiConnection::Timestamp();
  request.headers = {
      {"accept", "application/json"},
      {"Content-Type", "application/json"},
      {"Authorization", "Bearer " + backend.Token(probe)},
      {"x-orvik-request-timestamp", timestamp},
      {"x-orvik-signature", OrvikSDK::ApiConnection::HmacSHA256(backend.SigningKey(), timestamp)}};
  request.body = OrvikSDK::JoinBody(JoinGame(1, "{}"));
  engine::HttpClient client;
  for (int i = 0; i < 2; ++i) {
    bool done = false;
    client.Send(request, [&done](engine::HttpResult) { done = true; });
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done && std::chrono::steady_clock::now() < limit) {
      client.WaitForActivity(std::chrono::milliseconds(5));
      client.Poll();
    }
  }
  return backend.Ledger(probe).size() == 1;
}

// A fatal contact, then Pay on the offer and Pay on the SDK's confirmation.
void DieAndPay(OfferWorld& w) {
  w.FatalContact();
  ASSERT_TRUE(w.game.RunUntil([&] { return w.Controller().timerAD; }, 2));
  ASSERT_TRUE(w.Press("ButtonPay"));
  w.game.Run(0.1);
  ASSERT_TRUE(w.Press("PayButton"));
}

TEST(MoneySafetyE2e, AContinueWhoseAnswerIsCutAfterTheBookingIsBookedOnceAndShownPaid) {
  BackendProcess backend;
  backend.SetGameVersion(game_test::kGameSlug, "0.1.0");
  if (!BackendTakesARepeatOnce(backend))
    GTEST_SKIP() << "this backend books a repeated signed join again; exactly-once needs its repeat answer";
  OfferWorld w(backend);
  backend.AddCoins(w.game.PlayerId(), "10");
  MisbehavingProxy proxy(backend.Port());
  proxy.AddRule(MisbehavingProxy::Fault::CutAnswer, "POST", "/game/join/", R"("coin":-1,)");
  OrvikSDK::ApiConnection::BaseURL = proxy.BaseUrl();
  w.StartRound();

  ASSERT_NO_FATAL_FAILURE(DieAndPay(w));
  ASSERT_TRUE(w.game.RunUntil([&] { return !w.Controller().timerAD; }, 3));
  EXPECT_EQ(proxy.Cut(), 1);
  EXPECT_EQ(w.ResultMessage(), "Your order has been succcess");
  EXPECT_FALSE(w.OfferShown());
  EXPECT_TRUE(w.Controller().isPlay);
  EXPECT_EQ(w.Controller().paypreOVKtoContiune, 2);
  EXPECT_EQ(backend.Ledger(w.game.PlayerId(), game_test::kGameSlug), std::vector<std::string>{"-1"});
  EXPECT_EQ(w.Balance(), 9);
}

TEST(MoneySafetyE2e, ARewardWhoseAnswerIsCutAfterTheBookingIsBookedOnceAndTheMenuOpens) {
  BackendProcess backend;
  backend.SetGameVersion(game_test::kGameSlug, "0.1.0");
  if (!BackendTakesARepeatOnce(backend))
    GTEST_SKIP() << "this backend books a repeated signed join again; exactly-once needs its repeat answer";
  OfferWorld w(backend);
  MisbehavingProxy proxy(backend.Port());
  proxy.AddRule(MisbehavingProxy::Fault::CutAnswer, "POST", "/game/join/", R"("coin":2,)");
  OrvikSDK::ApiConnection::BaseURL = proxy.BaseUrl();
  game::round_data::SetConfigInt(GameConfigKeys::CollectedEXP, 3);
  game::round_data::SetConfigInt(GameConfigKeys::CollectedCoin, 2);
  const int exp = GameDataManager::Instance()->GetEXP();
  w.game.World().LoadSceneNow("GameOverScene");
  w.game.Run(0.5);
  ASSERT_TRUE(w.Press("ButtonCollect"));
  w.game.Run(0.2);
  w.Press("ButtonCollect");  // a second press while the booking is on its way books nothing
  w.game.Run(1);
  EXPECT_EQ(proxy.Cut(), 1);
  EXPECT_EQ(GameDataManager::Instance()->GetEXP(), exp + 3);
  EXPECT_EQ(w.game.World().ActiveScene().Name(), "MenuScene");
  EXPECT_EQ(backend.Ledger(w.game.PlayerId(), game_test::kGameSlug), std::vector<std::string>{"2"});
}

// The game's own half, whatever the backend: a lost answer is asked for again with the identical
// signed request, exactly once, and a request lost twice is reported as not booked.
TEST(MoneySafetyE2e, ALostJoinAnswerIsAskedForOnceMoreWithTheIdenticalSignedRequest) {
  BackendProcess backend;
  backend.SetGameVersion(game_test::kGameSlug, "0.1.0");
  OfferWorld w(backend);
  MisbehavingProxy proxy(backend.Port());
  proxy.AddRule(MisbehavingProxy::Fault::CutAnswer, "POST", "/game/join/", R"("coin":5,)", 2);
  OrvikSDK::ApiConnection::BaseURL = proxy.BaseUrl();
  std::optional<bool> booked;
  OrvikSDK::ApiConnection::JoinGame<Response<JoinGame>>(
      JoinGame(5, "{}"), game_test::kGameSlug, engine::Prefs::GetProtectedString(PrefKeys::AccessToken),
      [&booked](Response<JoinGame> answer) { booked = answer.success; });
  ASSERT_TRUE(w.game.RunUntil([&] { return booked.has_value(); }, 2));
  EXPECT_FALSE(*booked);  // both answers lost: the game cannot say it was booked
  EXPECT_EQ(proxy.Cut(), 2);
  EXPECT_EQ(proxy.Passed(), 0);
  // Both reached the backend with the same timestamp and signature: a backend that answers a
  // repeat with its first outcome books this once (older ones twice).
  const auto lines = backend.Admin({"ledger", std::to_string(w.game.PlayerId()), "--long"}).Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_LE(lines.size(), 2u);

  // A zero-coin join (a save, the login's join) moves no money and is not repeated.
  proxy.AddRule(MisbehavingProxy::Fault::CutAnswer, "POST", "/game/join/", R"("coin":0,)", 1);
  booked.reset();
  OrvikSDK::ApiConnection::JoinGame<Response<JoinGame>>(
      JoinGame(0, "{}"), game_test::kGameSlug, engine::Prefs::GetProtectedString(PrefKeys::AccessToken),
      [&booked](Response<JoinGame> answer) { booked = answer.success; });
  ASSERT_TRUE(w.game.RunUntil([&] { return booked.has_value(); }, 2));
  EXPECT_EQ(proxy.Cut(), 3);
  EXPECT_EQ(proxy.Passed(), 0);
}

// A member of an unexpected kind in the join's answer (here the result's coin as a text) is
// one warning: `success` still reads, so the paid continue is shown paid, once.
TEST(MoneySafetyE2e, AJoinAnswerWithAWrongTypedMemberStillReadsItsSuccess) {
  BackendProcess backend;
  backend.SetGameVersion(game_test::kGameSlug, "0.1.0");
  OfferWorld w(backend);
  backend.AddCoins(w.game.PlayerId(), "10");
  MisbehavingProxy proxy(backend.Port());
  proxy.AddRewrite("POST", "/game/join/", R"("coin":)", R"("coin":"5","was":)");
  OrvikSDK::ApiConnection::BaseURL = proxy.BaseUrl();
  w.StartRound();
  engine::LogCapture log;
  ASSERT_NO_FATAL_FAILURE(DieAndPay(w));
  ASSERT_TRUE(w.game.RunUntil([&] { return !w.Controller().timerAD; }, 3));
  EXPECT_GE(proxy.Rewritten(), 1);
  EXPECT_EQ(w.ResultMessage(), "Your order has been succcess");
  EXPECT_TRUE(w.Controller().isPlay);
  EXPECT_TRUE(log.Contains("result.coin: expected a number; kept its default")) << log.Joined();
  EXPECT_EQ(backend.Ledger(w.game.PlayerId(), game_test::kGameSlug), std::vector<std::string>{"-1"});
}

TEST(MoneySafetyE2e, ResumeAfterFocusLossUnderAnOpenOfferKeepsTheRoundStopped) {
  BackendProcess backend;
  backend.SetGameVersion(game_test::kGameSlug, "0.1.0");
  OfferWorld w(backend);  // no coins: the payment is refused
  w.StartRound();
  engine::SceneObject& canvas = w.game.World().CreateObject("CanvasPause");
  canvas.SetActive(false);
  auto& pause = w.Controller().Object().AddComponent<game::PauseController>();
  pause.gameController = &w.Controller();
  pause.playerController = w.round.playerController;
  pause.canvasPause = &canvas;

  ASSERT_NO_FATAL_FAILURE(DieAndPay(w));
  ASSERT_EQ(w.AwaitResult(), "Your order has been failed");
  const int score = w.Controller().score;

  w.game.World().SendAppFocus(false);
  w.game.World().SendAppFocus(true);
  pause.PauseEnd();  // what Resume does, whether or not the pause screen came up
  w.game.Run(1);
  EXPECT_EQ(engine::Time::TimeScale(), 0);
  EXPECT_TRUE(w.OfferShown());
  EXPECT_TRUE(w.Controller().timerAD);

  pause.PauseBegin();  // the pause control pressed under the offer, then Resume
  pause.PauseEnd();
  w.game.Run(1);
  EXPECT_EQ(engine::Time::TimeScale(), 0);
  EXPECT_EQ(w.Controller().score, score);
  EXPECT_TRUE(w.OfferShown());

  // The offer still decides: declining ends the round as always.
  ASSERT_TRUE(w.Press("ButtonNoThanks"));
  ASSERT_TRUE(w.game.RunUntil([&] { return w.Controller().GameOverCount() > 0; }, 2));
}

}  // namespace
