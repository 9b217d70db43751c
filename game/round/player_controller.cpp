/*
 * Steers the character once per physics step and sorts what it touches into pickups, smashed
 * enemies and fatal hits. Taps and the balance answer first go through RoundInputs::Route and act
 * here directly only when it does not take them. A fatal hit stops play and then waits for the
 * coin balance; the answer and a time-out race, and DecideOffer lets the first one settle whether
 * the player is asked to continue. OnFirstFrame has to run before Move, because it sets the side
 * borders.
 */
#include "game/round/player_controller.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/render/scene/camera.h"
#include "engine/render/scene/particle_system.h"
#include "engine/render/scene/sprite_renderer.h"
#include "game/common/scene_names.h"
#include "game/data/game_config_keys.h"
#include "game/round/buffs_controller.h"
#include "game/round/game_controller.h"
#include "game/round/game_values.h"
#include "game/round/pickups.h"
#include "game/round/pooling_system.h"
#include "game/round/round_data.h"
#include "game/round/round_feedback.h"
#include "game/round/round_inputs.h"
#include "game/round/zigzag.h"

namespace game {

float PlayerController::ScreenRightEdge() {
  engine::Camera* camera = engine::Camera::Main();
  if (!camera) return 0;
  // The right pixel edge turned into world x; callers mirror it for the left side, which takes the
  // camera as centred on x = 0.
  return camera->ScreenToWorldPoint({static_cast<float>(camera->PixelWidth()), 0, 0}).x;
}

void PlayerController::OnFirstFrame() {
  Instance = this;
  const float edge = ScreenRightEdge();
  const float spriteWidth = spriteRenderer ? spriteRenderer->GetBounds().Size().x : 0;
  width = spriteWidth * transform().LocalScale().x;
  positionXBorderRight = edge - width / 2;
  positionXBorderLeft = -positionXBorderRight;

  lastGameCoin = 0;
  lastGamepreOVK = 0;
  round_data::SetConfigInt(GameConfigKeys::CollectedEXP, 1);
  round_data::SetConfigInt(GameConfigKeys::CollectedCoin, 1);
  collectableCoinAmount = RoundInputs::TokensLeft().value_or(0);
  collectedEXP = round_data::GetConfigInt(GameConfigKeys::CollectedEXP).value_or(0);
  collectedCoin = round_data::GetConfigInt(GameConfigKeys::CollectedCoin).value_or(0);
}

void PlayerController::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void PlayerController::Move() {
  if (!rigidbody2D || !gameController || !gameValues) return;
  if (!gameController->isPlay) {
    rigidbody2D->SetVelocity({0, 0});
    return;
  }
  // Turning comes before the velocity is set, so the new direction applies in this same step.
  if (PastTurningEdge(transform().Position().x, isMovingLeft, positionXBorderLeft, positionXBorderRight,
                      width))
    ChangeDirection();

  const engine::Vec2 target = DiagonalVelocity(isMovingLeft, gameValues->speedPlayer.value);
  const engine::Vec2 d = rigidbody2D->Velocity() - target;
  // Written only when it differs by more than 1e-5 (the squared length is compared with 1e-10),
  // which also restores the course after a collision has changed the velocity.
  if (d.x * d.x + d.y * d.y > 1e-10f) rigidbody2D->SetVelocity(target);
}

void PlayerController::Movement() {
  if (!RoundInputs::Route(RoundEvent::Tap)) TurnOnTap();
}

void PlayerController::TurnOnTap() {
  if (!gameController || !gameController->isPlay) return;
  if (auto* panel = payorMenuPanel.Get(); panel && panel->ActiveSelf()) return;
  ChangeDirection();
}

void PlayerController::ChangeDirection() {
  isMovingLeft = !isMovingLeft;
  if (spriteRenderer) spriteRenderer->flipX = !isMovingLeft;
  if (feedback) feedback->PlaySoundSwitch();
}

void PlayerController::OpenMovementButton() {
  if (auto* button = movementButton.Get()) button->SetActive(true);
}

void PlayerController::CloseMovementButton() {
  if (auto* button = movementButton.Get()) button->SetActive(false);
}

// Ends the round straight away; the balance request and the continue offer belong to FatalContact.
void PlayerController::Kill() {
  if (particleSystemExplosion) particleSystemExplosion->Play();
  if (feedback) feedback->PlaySoundSmash2();
  if (gameController) gameController->GameOver();
}

void PlayerController::OnContact(const engine::Contact& contact) {
  engine::SceneObject* other = contact.other;
  if (!other) return;
  if (other->CompareTag(tags::kCoin)) {
    if (auto* coin = other->GetComponent<CoinController>()) coin->NonCollect();
    ++lastGameCoin;
    // Coins are stored under CollectedEXP and tokens, below, under CollectedCoin; saving at each
    // pickup keeps the stored count current however the round ends.
    round_data::SetConfigInt(GameConfigKeys::CollectedEXP, lastGameCoin);
    if (feedback) feedback->Vibration(RoundHaptic::Success);
  } else if (other->CompareTag(tags::kPreOVK)) {
    if (auto* token = other->GetComponent<preOVKController>()) token->NonCollect();
    ++lastGamepreOVK;
    round_data::SetConfigInt(GameConfigKeys::CollectedCoin, lastGamepreOVK);
    if (feedback) feedback->Vibration(RoundHaptic::VibrationImpact);
  } else if (other->CompareTag(tags::kEnemy)) {
    const bool unprotected = !buffsController || buffsController->buffClonePlayer;
    if (unprotected) {
      FatalContact();
    } else {
      if (PoolingSystem* pool = PoolingSystem::Instance) pool->Destroy(PoolingSystem::KeyOf(*other), *other);
      if (feedback) {
        feedback->PlaySoundSmash1();
        feedback->Vibration(RoundHaptic::Warning);
      }
    }
  }
}

void PlayerController::FatalContact() {
  if (!gameController) return;
  gameController->isPlay = false;
  if (feedback) {
    feedback->PlaySoundSmash2();
    feedback->Vibration(RoundHaptic::Warning);
  }
  // One balance request per stop: a second enemy touched in the same step asks nothing more.
  if (awaitingBalance_) return;
  // The flag and the time-out are in place before the request, so even an immediate answer is
  // accepted by DecideOffer and stops the routine.
  awaitingBalance_ = true;
  timeoutRoutine_ = StartRoutine(BalanceTimeout());
  // A replayed round is told the balance by its recording.
  if (RoundInputs::RoundIsReplayed()) return;
  engine::Ref<PlayerController> self(this);
  round_data::GetCoin([self](int balance) {
    if (PlayerController* player = self.Get()) player->OnBalance(balance);
  });
}

engine::Routine PlayerController::BalanceTimeout() {
  // Real seconds, so a scaled or halted game time does not stretch the wait.
  co_await engine::RealSeconds(balanceTimeout);
  if (awaitingBalance_) {
    engine::log::Warning("round: no coin balance after {} s; deciding the offer on 0", balanceTimeout);
    // Cleared first, or DecideOffer would stop the very routine that is calling it.
    timeoutRoutine_ = {};
    DecideOffer(0);
  }
}

void PlayerController::OnBalance(int balance) {
  if (!RoundInputs::Route(RoundEvent::Balance, balance)) DecideOffer(balance);
}

void PlayerController::DecideOffer(int balance) {
  // The loser of the race ends here: a balance arriving after the time-out changes nothing.
  if (!awaitingBalance_ || !gameController) return;
  awaitingBalance_ = false;
  if (timeoutRoutine_) StopRoutine(timeoutRoutine_);
  timeoutRoutine_ = {};
  // With watchedAD at 1 the balance must cover the price: for a price of 5, a balance of 4
  // declines and 5 asks. With another watchedAD value the player is asked whatever the balance.
  if (gameController->watchedAD == 1 && balance < gameController->paypreOVKtoContiune)
    gameController->DeclineOffer();
  else
    gameController->AskTheUsertoContinue(true);
}

}  // namespace game
