#include "game/multiplayer/player_controller_multiplayer.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/net/network_view.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/prefs/prefs.h"
#include "engine/render/scene/particle_system.h"
#include "engine/render/scene/sprite_renderer.h"
#include "engine/ui/button.h"
#include "game/data/pref_keys.h"
#include "game/multiplayer/buffs_controller_multiplayer.h"
#include "game/multiplayer/coin_controller_multiplayer.h"
#include "game/multiplayer/enemy_controller_multiplayer.h"
#include "game/multiplayer/game_controller_multiplayer.h"
#include "game/multiplayer/match_names.h"
#include "game/multiplayer/match_sounds.h"
#include "game/round/game_values.h"
#include "game/round/player_controller.h"
#include "game/round/zigzag.h"

namespace game {

namespace {
template <class T>
T* FindByName(const engine::World& world, const char* name) {
  engine::SceneObject* holder = world.Find(name);
  return holder ? holder->GetComponent<T>() : nullptr;
}
}  // namespace

void PlayerControllerMultiplayer::OnActivate() {
  Instance = this;
  if (Object().ChildCount() > 0)
    particleSystemExplosion = Object().Child(0).GetComponent<engine::ParticleSystem>();
  engine::World& world = GetWorld();
  soundPlayingInterface = MatchSounds::Find(world);
  gameControllerMultiplayer = FindByName<GameControllerMultiplayer>(world, match_names::kController);
  gameValues = FindByName<GameValues>(world, match_names::kGameValues);
  rigidbody2D = Object().GetComponent<engine::Rigidbody2D>();
  spriteRenderer = Object().GetComponent<engine::SpriteRenderer>();
  view = Object().GetComponent<engine::net::NetworkView>();
  movementButton = world.Find(match_names::kMovementButton);
  if (engine::SceneObject* holder = movementButton.Get()) {
    if (auto* button = holder->GetComponent<engine::Button>()) {
      engine::Ref<PlayerControllerMultiplayer> self(this);
      listenedButton_ = button;
      listener_ = button->onPointerDown.AddListener([self] {
        if (PlayerControllerMultiplayer* me = self.Get()) me->Movement();
      });
    }
  }
}

void PlayerControllerMultiplayer::OnDeactivate() {
  if (engine::Button* button = listenedButton_.Get()) button->onPointerDown.RemoveListener(listener_);
  listenedButton_ = nullptr;
}

void PlayerControllerMultiplayer::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void PlayerControllerMultiplayer::OnFirstFrame() {
  const float edge = PlayerController::ScreenRightEdge();
  const float spriteWidth = spriteRenderer ? spriteRenderer->GetBounds().Size().x : 0;
  width = spriteWidth * transform().LocalScale().x;
  positionXBorderRight = edge - width / 2;
  positionXBorderLeft = -positionXBorderRight;
  lastGameCoin = 0;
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
    rigidbody2D->SetVelocity({0, 0});
    return;
  }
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
  if (spriteRenderer) spriteRenderer->flipX = !isMovingLeft;
  if (soundPlayingInterface) soundPlayingInterface->PlaySoundSwitch();
}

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
    ++lastGameCoin;
    engine::Prefs::SetInt(PrefKeys::TextCoinLastRound, lastGameCoin);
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
