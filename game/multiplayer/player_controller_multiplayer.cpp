/*
 * Steers one character down the field in a zigzag and decides what its contacts mean. The same
 * component runs on the local character and on the rival's copy, and local_ separates them: only
 * the local one moves itself, takes taps and reacts to contacts. Activation collects the
 * references, the first frame measures the borders, and each physics step then sets the velocity
 * while the controller's isPlay holds. Clearing isPlay therefore stops both movement and taps.
 */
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
  if (Object().ChildCount() > 0)
    particleSystemExplosion = Object().Child(0).GetComponent<engine::ParticleSystem>();
  // The scene's objects are looked up at activation because a networked copy arrives without
  // references to them. Any link may be absent, so later uses check for null.
  const RoundLinks links = FindRoundLinks(GetWorld());
  soundPlayingInterface = links.sounds;
  gameControllerMultiplayer = links.controller;
  gameValues = links.values;
  rigidbody2D = Object().GetComponent<engine::Rigidbody2D>();
  spriteRenderer = Object().GetComponent<engine::SpriteRenderer>();
  view = Object().GetComponent<engine::net::NetworkView>();
  movementButton = links.movementButton;
  // The callback holds a Ref and not a bare this, so a tap that arrives after the character is
  // gone does nothing.
  engine::Ref<PlayerControllerMultiplayer> self(this);
  taps_.Listen(links.movementButton, [self] {
    if (PlayerControllerMultiplayer* me = self.Get()) me->Movement();
  });
}

void PlayerControllerMultiplayer::OnDeactivate() {
  taps_.Stop();
}

void PlayerControllerMultiplayer::OnDestroy() {
  // Another character may have taken over Instance since, so it is cleared only while it still
  // points here.
  if (Instance == this) Instance = nullptr;
}

void PlayerControllerMultiplayer::OnFirstFrame() {
  // The borders depend on the sprite and transform, so they are measured once here and reused in
  // every physics step.
  const RunnerBorders borders = BordersOf(spriteRenderer, transform());
  width = borders.width;
  positionXBorderRight = borders.right;
  positionXBorderLeft = borders.left;
  lastGameCoin = 0;
  // Clears the previous round's stored count, which the coin label reads every frame.
  engine::Prefs::SetInt(PrefKeys::TextCoinLastRound, 0);
}

bool PlayerControllerMultiplayer::Playing() const {
  return gameControllerMultiplayer && gameControllerMultiplayer->isPlay;
}

void PlayerControllerMultiplayer::EveryPhysicsStep() {
  if (!rigidbody2D) return;
  // The rival's copy is placed by its view's position updates; a velocity of its own would only
  // fight them.
  if (!local_ || !Playing() || !gameValues) {
    // The velocity is zeroed explicitly, since a kinematic body would otherwise keep drifting at
    // its last speed after the round ends.
    rigidbody2D->SetVelocity({0, 0});
    return;
  }
  // The edge test comes before the velocity is set, so a turn takes effect in the same step. The
  // speed is read anew each time, which lets a change in the tuning apply at once.
  if (PastTurningEdge(transform().Position().x, isMovingLeft, positionXBorderLeft, positionXBorderRight,
                      width))
    ChangeDirection();
  rigidbody2D->SetVelocity(DiagonalVelocity(isMovingLeft, gameValues->speedPlayer.value));
}

void PlayerControllerMultiplayer::Movement() {
  if (!Playing() || !local_) return;  // a tap never turns the rival's copy
  ChangeDirection();
}

void PlayerControllerMultiplayer::ChangeDirection() {
  isMovingLeft = !isMovingLeft;
  // The sprite is drawn as it is while moving left and mirrored while moving right.
  if (spriteRenderer) spriteRenderer->flipX = !isMovingLeft;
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
    if (auto* coin = other->GetComponent<CoinControllerMultiplayer>()) coin->NonCollect();
    // Counts this round's coins only and stores the running total at once, so the label follows on
    // its next frame; the coin balance is not changed here.
    ++lastGameCoin;
    engine::Prefs::SetInt(PrefKeys::TextCoinLastRound, lastGameCoin);
  } else if (other->CompareTag("Enemy")) {
    BuffsControllerMultiplayer* buffs = BuffsControllerMultiplayer::Instance;
    // Mind the sense of the flag: buffClonePlayer being true, or there being no buffs controller,
    // is the case where an enemy ends the round. When it is false the enemy is hidden and play
    // goes on.
    if (!buffs || buffs->buffClonePlayer) {
      if (!gameControllerMultiplayer || !gameControllerMultiplayer->isPlay) return;  // already over
      // Cleared before the effects and the panel, so a second enemy touched in the same step
      // returns at the check above and the loss is handled once.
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
