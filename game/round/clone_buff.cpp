/*
 * Steers a second body that zigzags between the screen's side edges and settles what it touches.
 * OnFirstFrame derives the turning borders, which the physics step tests before it sets the
 * velocity; Flip is the turn shared by that test and Movement. A coin raises a stored count, while
 * an enemy goes to PoolingSystem and puts the clone out of action. DestroyBuff also removes
 * enemies but stays in action itself.
 */
#include "engine/core/scene_object.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/prefs/prefs.h"
#include "engine/render/scene/particle_system.h"
#include "engine/render/scene/sprite_renderer.h"
#include "game/common/scene_names.h"
#include "game/data/game_config_keys.h"
#include "game/data/pref_keys.h"
#include "game/round/buffs_controller.h"
#include "game/round/game_controller.h"
#include "game/round/game_values.h"
#include "game/round/pickups.h"
#include "game/round/player_controller.h"
#include "game/round/pooling_system.h"
#include "game/round/round_data.h"
#include "game/round/round_feedback.h"
#include "game/round/zigzag.h"

namespace game {

void CloneBuff::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void CloneBuff::OnFirstFrame() {
  const float edge = PlayerController::ScreenRightEdge();
  const float spriteWidth = spriteRenderer ? spriteRenderer->GetBounds().Size().x : 0;
  width = spriteWidth * transform().LocalScale().x;
  // Half a width keeps the sprite's side, not its centre, at the screen edge: edge 3 and width 1
  // give borders 2.5 and -2.5.
  positionXBorderRight = edge - width / 2;
  positionXBorderLeft = -positionXBorderRight;
  lastGameCoin = 0;
  round_data::SetConfigInt(GameConfigKeys::CollectedEXP, 0);
  engine::Prefs::SetInt(PrefKeys::TextCoinLastRound, 0);
}

void CloneBuff::Flip() {
  isMovingLeft = !isMovingLeft;
  if (spriteRenderer) spriteRenderer->flipX = !isMovingLeft;
}

void CloneBuff::EveryPhysicsStep() {
  if (!rigidbody2D || !gameController || !gameValues) return;
  if (!gameController->isPlay) {
    // The body would keep its last velocity, so the stop has to be written out.
    rigidbody2D->SetVelocity({0, 0});
    return;
  }
  if (PastTurningEdge(transform().Position().x, isMovingLeft, positionXBorderLeft, positionXBorderRight,
                      width))
    Flip();
  rigidbody2D->SetVelocity(DiagonalVelocity(isMovingLeft, gameValues->speedPlayer.value));
}

void CloneBuff::Movement() {
  if (!gameController || !gameController->isPlay) return;
  // isPlay alone is not enough: GameController sets it again after a refused payment while its
  // offer panel is still open.
  if (auto* panel = payorMenuPanel.Get(); panel && panel->ActiveSelf()) return;
  Flip();
}

void CloneBuff::OnContact(const engine::Contact& contact) {
  engine::SceneObject* other = contact.other;
  if (!other) return;
  if (other->CompareTag(tags::kCoin)) {
    if (auto* coin = other->GetComponent<CoinController>()) coin->NonCollect();
    ++lastGameCoin;
    // The whole count is written at each coin, so the stored number is current whenever the round
    // ends.
    round_data::SetConfigInt(GameConfigKeys::CollectedEXP, lastGameCoin);
    engine::Prefs::SetInt(PrefKeys::TextCoinLastRound, lastGameCoin);
  } else if (other->CompareTag(tags::kEnemy)) {
    if (particleSystemExplosion) particleSystemExplosion->Play();
    if (feedback) feedback->PlaySoundSmash2();
    if (PoolingSystem* pool = PoolingSystem::Instance) pool->Destroy(PoolingSystem::KeyOf(*other), *other);
    // Spent until the next press.
    if (auto* collider = Object().GetComponent<engine::Collider2D>()) collider->SetEnabled(false);
    // The object stays active, so the physics step goes on moving the hidden clone.
    if (spriteRenderer) spriteRenderer->SetEnabled(false);
    if (auto* particles = BuffsController::TrailOf(Object())) particles->Stop();
  }
}

void DestroyBuff::OnTriggerEnter(const engine::Contact& contact) {
  engine::SceneObject* other = contact.other;
  if (!other || !other->CompareTag(tags::kEnemy)) return;
  if (PoolingSystem* pool = PoolingSystem::Instance) pool->Destroy(PoolingSystem::KeyOf(*other), *other);
  PlayerController* player = PlayerController::Instance;
  // A missing player or feedback costs only the sound; the removal above depends on neither.
  if (player && player->feedback) player->feedback->PlaySoundSmash1();
}

}  // namespace game
