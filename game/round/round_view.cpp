/*
 * Takes a snapshot of the running round by copying fields from its controllers into a plain
 * RoundView. Only the game controller is required; what an absent character or clone would supply
 * keeps the view's defaults. The copy does not follow the round, so a watcher has to call again
 * for current values.
 */
#include "game/round/round_view.h"

#include "engine/core/scene_object.h"
#include "game/round/buffs_controller.h"
#include "game/round/game_controller.h"
#include "game/round/game_values.h"
#include "game/round/player_controller.h"

namespace game {

std::optional<RoundView> ViewRound() {
  const GameController* controller = GameController::Instance;
  if (!controller) return std::nullopt;
  RoundView view;
  view.playing = controller->isPlay;
  view.offerOpen = controller->timerAD;
  view.over = controller->GameOverCount() > 0;
  // Turns time left into time elapsed: a full count of 5 with 3 left gives 2.
  view.offerSecondsShown = controller->timerADCountStabil - controller->timerADCount;
  view.score = controller->score;
  view.continuesByAd = controller->watchedAD;
  // The price doubles with every paid continue, starting at 1.
  for (int price = controller->paypreOVKtoContiune; price > 1; price /= 2)
    ++view.continuesPaid;
  if (controller->gameValues) view.characterSpeed = controller->gameValues->speedPlayer.value;
  if (const PlayerController* player = PlayerController::Instance) {
    view.characterPresent = true;
    view.characterPosition = player->transform().Position().xy();
    view.characterGoingRight = player->isMovingLeft;  // the flag's name says left; it means +x
    // Matches the right-hand limit in PastTurningEdge: a border of 2 and a width of 1 give 2.5.
    view.sideEdge = player->positionXBorderRight + player->width / 2;
    view.coinsCollected = player->lastGameCoin;
    view.tokensCollected = player->lastGamepreOVK;
  }
  // Has to follow the character's block, which assigns coinsCollected; run earlier, the clones'
  // coins would be overwritten.
  if (const BuffsController* buffs = BuffsController::Instance) {
    for (const auto* clone : {buffs->clone01.Get(), buffs->clone02.Get(), buffs->clone03.Get()}) {
      if (!clone) continue;
      if (const auto* cb = clone->GetComponent<CloneBuff>()) view.coinsCollected += cb->lastGameCoin;
    }
  }
  return view;
}

}  // namespace game
