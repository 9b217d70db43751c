/*
 * Moves a clone in a zigzag at the player's speed and handles what it touches. Activation gathers
 * the round's links and listens for taps; the first frame measures the borders, and each physics
 * step then sets the velocity. Direction lives in isMovingLeft, which both a tap and a screen edge
 * flip, with the sprite's flipX kept in step. The sweep's trigger at the end shares no state with
 * the clones: it hides the enemies that enter it.
 */
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/circle_collider_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/prefs/prefs.h"
#include "engine/render/scene/particle_system.h"
#include "engine/render/scene/sprite_renderer.h"
#include "game/data/pref_keys.h"
#include "game/multiplayer/buffs_controller_multiplayer.h"
#include "game/multiplayer/coin_controller_multiplayer.h"
#include "game/multiplayer/enemy_controller_multiplayer.h"
#include "game/multiplayer/game_controller_multiplayer.h"
#include "game/multiplayer/match_sounds.h"
#include "game/multiplayer/player_controller_multiplayer.h"
#include "game/multiplayer/round_links.h"
#include "game/round/game_values.h"
#include "game/round/zigzag.h"

namespace game {

void CloneBuffMultiplayer::OnActivate() {
  // Several clones can be active, so Instance is the one activated last, and only that one clears
  // it when destroyed.
  Instance = this;
  // The explosion is expected on the second child, so at least two are needed; without it a smash
  // simply shows no effect.
  if (Object().ChildCount() > 1)
    particleSystemExplosion = Object().Child(1).GetComponent<engine::ParticleSystem>();
  const RoundLinks links = FindRoundLinks(GetWorld());
  soundPlayingInterface = links.sounds;
  gameControllerMultiplayer = links.controller;
  gameValues = links.values;
  rigidbody2D = Object().GetComponent<engine::Rigidbody2D>();
  spriteRenderer = Object().GetComponent<engine::SpriteRenderer>();
  movementButton = links.movementButton;
  // The callback holds a Ref instead of `this`, so a tap that arrives after the clone is gone
  // finds null and does nothing.
  engine::Ref<CloneBuffMultiplayer> self(this);
  taps_.Listen(links.movementButton, [self] {
    if (CloneBuffMultiplayer* me = self.Get()) me->Movement();
  });
}

void CloneBuffMultiplayer::OnDeactivate() {
  // Pairs with Listen in OnActivate, so an inactive clone doesn't turn on taps.
  taps_.Stop();
}

void CloneBuffMultiplayer::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void CloneBuffMultiplayer::OnFirstFrame() {
  // Needs the sprite renderer that OnActivate stored.
  const RunnerBorders borders = BordersOf(spriteRenderer, transform());
  width = borders.width;
  positionXBorderRight = borders.right;
  positionXBorderLeft = borders.left;
  lastGameCoin = 0;
  engine::Prefs::SetInt(PrefKeys::TextCoinLastRound, 0);
}

void CloneBuffMultiplayer::EveryPhysicsStep() {
  if (!rigidbody2D) return;
  if (!gameControllerMultiplayer || !gameControllerMultiplayer->isPlay || !gameValues) {
    // Stops the body outright; otherwise it would keep its last velocity after the round ends.
    rigidbody2D->SetVelocity({0, 0});
    return;
  }
  // The turn is decided before the velocity is set, so the clone heads back inward in the same
  // step.
  if (PastTurningEdge(transform().Position().x, isMovingLeft, positionXBorderLeft, positionXBorderRight,
                      width)) {
    isMovingLeft = !isMovingLeft;
    if (spriteRenderer) spriteRenderer->flipX = !isMovingLeft;
  }
  rigidbody2D->SetVelocity(DiagonalVelocity(isMovingLeft, gameValues->speedPlayer.value));
}

void CloneBuffMultiplayer::Movement() {
  if (!gameControllerMultiplayer || !gameControllerMultiplayer->isPlay) return;
  isMovingLeft = !isMovingLeft;
  if (spriteRenderer) spriteRenderer->flipX = !isMovingLeft;
}

void CloneBuffMultiplayer::OnContact(const engine::Contact& contact) {
  engine::SceneObject* other = contact.other;
  if (!other) return;
  if (other->CompareTag("Coin")) {
    if (auto* coin = other->GetComponent<CoinControllerMultiplayer>()) coin->NonCollect();
    ++lastGameCoin;
    // Written at each pickup, so the stored count is current even if the round ends abruptly.
    engine::Prefs::SetInt(PrefKeys::TextCoinLastRound, lastGameCoin);
  } else if (other->CompareTag("Enemy")) {
    if (particleSystemExplosion) particleSystemExplosion->Play();
    if (soundPlayingInterface) soundPlayingInterface->PlaySoundSmash2();
    // Spent until the next purchase; the enemy stays.
    if (auto* collider = Object().GetComponent<engine::CircleCollider2D>()) collider->SetEnabled(false);
    if (spriteRenderer) spriteRenderer->SetEnabled(false);
    if (engine::SceneObject* trail = Object().FindChild(BuffsControllerMultiplayer::kCloneTrailName)) {
      if (auto* particles = trail->GetComponent<engine::ParticleSystem>()) particles->Stop();
    }
  }
}

void DestroyBuffMultiplayer::OnTriggerEnter(const engine::Contact& contact) {
  engine::SceneObject* other = contact.other;
  if (!other || !other->CompareTag("Enemy")) return;
  HideEnemy(*other);
  // The sound is borrowed from the player, since this component has no link of its own; without a
  // player the enemy is hidden silently.
  PlayerControllerMultiplayer* player = PlayerControllerMultiplayer::Instance;
  if (player && player->soundPlayingInterface) player->soundPlayingInterface->PlaySoundSmash1();
}

}  // namespace game
