#include "game/multiplayer/player_controller_multiplayer.h"

#include "engine/core/scene_object.h"
#include "engine/net/network_view.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/prefs/prefs.h"
#include "engine/render/scene/particle_system.h"
#include "engine/render/scene/sprite_renderer.h"
#include "game/data/pref_keys.h"
#include "game/multiplayer/buffs_controller_multiplayer.h"
#include "game/multiplayer/coin_controller_multiplayer.h"
#include "game/multiplayer/enemy_controller_multiplayer.h"
#include "game/multiplayer/game_controller_multiplayer.h"
#include "game/multiplayer/match_names.h"
#include "game/multiplayer/match_sounds.h"
#include "game/multiplayer/round_links.h"
#include "game/round/game_values.h"
#include "game/round/zigzag.h"

namespace game {

void PlayerControllerMultiplayer::OnActivate() {
  Instance = this;
  Wake(0);
  view = Object().GetComponent<engine::net::NetworkView>();
}

void PlayerControllerMultiplayer::OnDestroy() {
  // Another character may have taken over Instance since, so it is cleared only while it still
  // points here.
  if (Instance == this) Instance = nullptr;
}

void PlayerControllerMultiplayer::EveryPhysicsStep() {
  // The rival's copy is placed by its view's position updates; a velocity of its own would only
  // fight them.
  Run(local_);
}

void PlayerControllerMultiplayer::Movement() {
  if (!Playing() || !local_) return;  // a tap never turns the rival's copy
  Turn();
}

void PlayerControllerMultiplayer::Turn() {
  NetworkedRunner::Turn();
  if (soundPlayingInterface) soundPlayingInterface->PlaySoundSwitch();
}

// Ends the round through GameOver, whereas an enemy contact in OnContact goes through
// GameOverLosePanel.
void PlayerControllerMultiplayer::Kill() {
  if (particleSystemExplosion) particleSystemExplosion->Play();
  if (soundPlayingInterface) soundPlayingInterface->PlaySoundSmash2();
  if (gameControllerMultiplayer) gameControllerMultiplayer->GameOver();
}

void PlayerControllerMultiplayer::OpenMovementButton() {
  if (auto* button = movementButton.Get()) button->SetActive(true);
}

void PlayerControllerMultiplayer::CloseMovementButton() {
  if (auto* button = movementButton.Get()) button->SetActive(false);
}

void PlayerControllerMultiplayer::OnContact(const engine::Contact& contact) {
  engine::SceneObject* other = contact.other;
  // Each device lays out its own enemies and coins: what the rival's copy meets here is not what
  // it meets on its own screen, so only this device's character counts.
  if (!other || !local_) return;
  if (other->CompareTag("Coin")) {
    PickUpCoin(*other);
  } else if (other->CompareTag("Enemy")) {
    BuffsControllerMultiplayer* buffs = BuffsControllerMultiplayer::Instance;
    if (!buffs || buffs->buffClonePlayer) {
      if (!gameControllerMultiplayer || !gameControllerMultiplayer->isPlay) return;  // already over
      gameControllerMultiplayer->isPlay = false;
      if (particleSystemExplosion) particleSystemExplosion->Play();
      if (soundPlayingInterface) soundPlayingInterface->PlaySoundSmash2();
      gameControllerMultiplayer->GameOverLosePanel();
    } else {
      HideEnemy(*other);
      if (soundPlayingInterface) soundPlayingInterface->PlaySoundSmash1();
    }
  }
}

}  // namespace game
