/*
 * Plays one round by building a fresh world, loading the game scene and stepping a virtual clock
 * until the game is over or the time limit is reached. Before each frame the loop answers what the
 * round is waiting for, a balance or a continue offer, and otherwise lets the steering act. Random
 * state, prefs and the API connection are set through static calls, so rounds are played one after
 * another.
 */
#include "tools/balance/round_runner.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "app/autoplay/steering.h"
#include "engine/core/assets.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/http/http_client.h"
#include "engine/input/screen.h"
#include "engine/physics/physics_world_2d.h"
#include "engine/prefs/prefs.h"
#include "game/data/game_config_keys.h"
#include "game/round/buffs_controller.h"
#include "game/round/game_controller.h"
#include "game/round/player_controller.h"
#include "game/round/round_builder.h"
#include "game/round/round_data.h"
#include "game/round/round_view.h"
#include "sdk/api/api_connection.h"

namespace balance {

namespace {

constexpr double kFrame = 0.02;  // one physics step per frame

// The round's world. Backend requests go to a client nobody polls: the balance a fatal contact
// asks for is delivered by the runner, which knows the player's wallet.
struct RoundWorld {
  RoundWorld() {
    engine::Screen::SetSize(540, 960);
    OrvikSDK::ApiConnection::BaseURL = "http://127.0.0.1:9";
    OrvikSDK::ApiConnection::SetHttpClient(&http);
    world.Scenes().Register("GameScene", [this](engine::World& w) { round = game::BuildRound(w, {}); });
    world.Scenes().Register("GameOverScene", [](engine::World&) {});
  }
  // Runs before the members are destroyed, so the connection drops its pointer while `http` still
  // exists. The time scale is reset so that the next round does not inherit it.
  ~RoundWorld() {
    OrvikSDK::ApiConnection::SetHttpClient(nullptr);
    OrvikSDK::ApiConnection::BaseURL.clear();
    engine::Time::SetTimeScale(1);
  }
  // The order of declaration matters: the world is built on the clock and the physics on the
  // world, and they are destroyed in reverse.
  engine::HttpClient http;
  engine::VirtualClock clock;
  engine::World world{clock};
  engine::PhysicsWorld2D physics{world};
  game::RoundObjects round;
};

}  // namespace

RoundResult PlayRound(const RoundPlan& plan) {
  // Seeded before the world exists, so random draws made while the round is built follow the seed
  // too.
  engine::Random::InitState(plan.seed);
  RoundWorld w;
  // Clears what an earlier round saved. The token allowance is set after this and before the scene
  // is loaded, so it is in place when the round is built.
  engine::Prefs::DeleteAll();
  game::round_data::SetConfigInt(GameConfigKeys::CollectableCoinAmount, plan.tokensCollectable);
  w.world.LoadSceneNow("GameScene");
  // These objects exist only once the scene's callback has filled `round`, so the references
  // cannot be taken earlier.
  game::GameController& controller = *w.round.controller;
  game::PlayerController& player = *w.round.playerController;
  std::unique_ptr<app::Steering> steering = app::MakeSteering(plan.skill, plan.seed);
  app::FieldView view;
  RoundResult result;
  int wallet = plan.wallet;

  while (controller.GameOverCount() == 0) {
    if (result.seconds >= plan.maxSeconds) {
      result.stopped = true;
      break;
    }
    const double now = w.world.Time().unscaledTime;
    if (player.AwaitingBalance()) {
      steering->Interrupt();
      // Reports what earlier payments have left; a declining player reports 0 whatever its wallet
      // holds.
      player.OnBalance(plan.offer == OfferPolicy::Continue ? wallet : 0);
    } else if (controller.timerAD) {
      // The offer: the game is frozen until it is answered.
      const int price = controller.paypreOVKtoContiune;
      // Wallet and personal limit must both allow the price. At prices 1, 2, 4 and so on, a limit
      // of 8 pays 15 in all and refuses 16. A wallet of 250 has 123 left after the 64, so even a
      // limit of 128 does not buy the next continue.
      if (plan.offer == OfferPolicy::Continue && price <= wallet && price <= plan.payUpTo) {
        wallet -= price;
        result.continueCost += price;
        ++result.continuesPaid;
        controller.OnContinuePaid(true);
      } else if (plan.offer == OfferPolicy::Continue && controller.watchedAD == 0) {
        controller.UserWantsToWatchAD();
      } else {
        controller.UserDoesnotWantstoPay();
      }
    } else if (controller.isPlay) {
      if (app::ReadField(w.world, now, view)) {
        const app::SteeringAction action = steering->Steer(view);
        if (action.tap) player.Movement();
        if (action.buff && w.round.buffs) {
          w.round.buffs->BuffClone();
          if (w.round.buffs->buffClone) w.round.buffs->BuffDestroy();
        }
      }
      // Only frames in play count, so waiting for an answer does not bring the time limit closer.
      result.seconds += kFrame;
    }
    w.clock.Advance(kFrame);
    w.world.Frame();
  }
  // Read while the world is still alive. Without a view these fields stay 0, but the time and the
  // payments counted above are kept.
  if (const std::optional<game::RoundView> round = game::ViewRound()) {
    result.score = round->score;
    result.coins = round->coinsCollected;
    result.tokens = round->tokensCollected;
    result.continuesByAd = round->continuesByAd;
  }
  return result;
}

}  // namespace balance
