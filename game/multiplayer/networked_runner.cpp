/*
 * Moves a runner down the field in a zigzag and counts its coins. Wake must come first, because it
 * finds the controller, values and body that the other methods use; OnFirstFrame then measures the
 * borders that Run turns at. Run sets the velocity anew on each call, so a change of speed or
 * direction takes effect at the next one.
 */
#include "game/multiplayer/networked_runner.h"

#include "engine/core/scene_object.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/prefs/prefs.h"
#include "engine/render/scene/particle_system.h"
#include "engine/render/scene/sprite_renderer.h"
#include "game/data/pref_keys.h"
#include "game/multiplayer/coin_controller_multiplayer.h"
#include "game/multiplayer/game_controller_multiplayer.h"
#include "game/round/game_values.h"
#include "game/round/zigzag.h"

namespace game {

void NetworkedRunner::Wake(size_t explosionChild) {
  // The count is checked first, so an object with too few children simply has no explosion.
  if (Object().ChildCount() > explosionChild)
    particleSystemExplosion = Object().Child(explosionChild).GetComponent<engine::ParticleSystem>();
  const RoundLinks links = FindRoundLinks(GetWorld());
  soundPlayingInterface = links.sounds;
  gameControllerMultiplayer = links.controller;
  gameValues = links.values;
  rigidbody2D = Object().GetComponent<engine::Rigidbody2D>();
  spriteRenderer = Object().GetComponent<engine::SpriteRenderer>();
  movementButton = links.movementButton;
  // The callback holds a Ref instead of the bare pointer, so a tap that comes after the runner is
  // gone does nothing.
  engine::Ref<NetworkedRunner> self(this);
  taps_.Listen(links.movementButton, [self] {
    if (NetworkedRunner* me = self.Get()) me->Movement();
  });
}

void NetworkedRunner::OnDeactivate() {
  taps_.Stop();
}

void NetworkedRunner::OnFirstFrame() {
  const RunnerBorders borders = BordersOf(spriteRenderer, transform());
  width = borders.width;
  positionXBorderRight = borders.right;
  positionXBorderLeft = borders.left;
  lastGameCoin = 0;
  // Cleared at the start, so a round without coins does not show the previous round's count.
  engine::Prefs::SetInt(PrefKeys::TextCoinLastRound, 0);
}

bool NetworkedRunner::Playing() const {
  return gameControllerMultiplayer && gameControllerMultiplayer->isPlay;
}

void NetworkedRunner::Run(bool moves) {
  if (!rigidbody2D) return;
  if (!moves || !Playing() || !gameValues) {
    // A body keeps its last velocity, so it has to be zeroed here or the runner would drift on
    // after play stops.
    rigidbody2D->SetVelocity({0, 0});
    return;
  }
  // Turning comes before the velocity is set, so this same step already heads away from the edge.
  if (PastTurningEdge(transform().Position().x, isMovingLeft, positionXBorderLeft, positionXBorderRight,
                      width))
    Turn();
  rigidbody2D->SetVelocity(DiagonalVelocity(isMovingLeft, gameValues->speedPlayer.value));
}

void NetworkedRunner::Turn() {
  isMovingLeft = !isMovingLeft;
  // True means towards +x, so the first turn makes isMovingLeft false and flipX true.
  if (spriteRenderer) spriteRenderer->flipX = !isMovingLeft;
}

void NetworkedRunner::PickUpCoin(engine::SceneObject& coin) {
  if (auto* controller = coin.GetComponent<CoinControllerMultiplayer>()) controller->NonCollect();
  ++lastGameCoin;
  engine::Prefs::SetInt(PrefKeys::TextCoinLastRound, lastGameCoin);
}

}  // namespace game
