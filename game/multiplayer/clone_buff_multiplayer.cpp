/*
 * Handles what happens when a clone or the destroy buff touches something in a match. A clone is
 * driven from the physics step, gathers coins and is used up by an enemy, which stays in play. The
 * destroy buff works the other way round: the enemy is hidden and the buff itself is left as it
 * was.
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
  Instance = this;
  Wake(1);
}

void CloneBuffMultiplayer::OnDestroy() {
  // Each clone that activates takes over this shared pointer, so destroying an earlier one must
  // not clear it for the present holder.
  if (Instance == this) Instance = nullptr;
}

void CloneBuffMultiplayer::EveryPhysicsStep() {
  Run(true);
}

void CloneBuffMultiplayer::Movement() {
  if (Playing()) Turn();  // no ownership check and no sound
}

void CloneBuffMultiplayer::OnContact(const engine::Contact& contact) {
  engine::SceneObject* other = contact.other;
  if (!other) return;
  if (other->CompareTag("Coin")) {
    PickUpCoin(*other);
  } else if (other->CompareTag("Enemy")) {
    if (particleSystemExplosion) particleSystemExplosion->Play();
    if (soundPlayingInterface) soundPlayingInterface->PlaySoundSmash2();
    // Spent until the next purchase; the enemy stays.
    if (auto* collider = Object().GetComponent<engine::CircleCollider2D>()) collider->SetEnabled(false);
    // The object itself stays active with its collider off, so a spent clone meets no more coins
    // either.
    if (spriteRenderer) spriteRenderer->SetEnabled(false);
    if (engine::SceneObject* trail = Object().FindChild(BuffsControllerMultiplayer::kCloneTrailName)) {
      if (auto* particles = trail->GetComponent<engine::ParticleSystem>()) particles->Stop();
    }
  }
}

void DestroyBuffMultiplayer::OnTriggerEnter(const engine::Contact& contact) {
  engine::SceneObject* other = contact.other;
  if (!other || !other->CompareTag("Enemy")) return;
  // This also switches off the enemy's collider, so the hidden object can stay until it is passed
  // without hurting the character.
  HideEnemy(*other);
  PlayerControllerMultiplayer* player = PlayerControllerMultiplayer::Instance;
  if (player && player->soundPlayingInterface) player->soundPlayingInterface->PlaySoundSmash1();
}

}  // namespace game
