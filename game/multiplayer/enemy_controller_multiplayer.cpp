/*
 * Puts an enemy at a random x within the screen on its first frame and destroys it once the
 * character is far enough below. HideEnemy only makes an enemy unseen and untouchable; the object
 * lives on, so the distance check in EveryFrame still removes it later.
 */
#include "game/multiplayer/enemy_controller_multiplayer.h"

#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/capsule_collider_2d.h"
#include "engine/physics/collider_2d.h"
#include "engine/render/scene/sprite_renderer.h"
#include "game/round/player_controller.h"

namespace game {

bool PassedBy(const engine::SceneObject& self, const engine::SceneObject* player, float distance) {
  // The comparison is strict: with a distance of 10, an enemy at y -5 stays while the player is at
  // -15 and counts as passed at -16. Without a player the answer is false, so the enemy stays.
  return player && self.transform.Position().y > player->transform.Position().y + distance;
}

void HideEnemy(engine::SceneObject& enemy) {
  if (auto* sprite = enemy.GetComponent<engine::SpriteRenderer>()) sprite->color = {0, 0, 0, 0};
  engine::Collider2D* collider = enemy.GetComponent<engine::CapsuleCollider2D>();
  if (!collider) collider = enemy.GetComponent<engine::BoxCollider2D>();
  if (!collider) collider = enemy.GetComponent<engine::Collider2D>();
  if (collider) collider->SetEnabled(false);
}

void EnemyControllerMultiplayer::OnFirstFrame() {
  player = GetWorld().FindWithTag("Player");
  const float edge = PlayerController::ScreenRightEdge();
  auto* sprite = Object().GetComponent<engine::SpriteRenderer>();
  width = sprite ? sprite->GetBounds().Size().x : 0;
  // Half the width keeps the whole sprite on screen: an edge at 3 and a width of 1 give 2.5,
  // mirrored to -2.5, which relies on a view centred on x 0.
  positionXBorderRight = edge - width / 2;
  positionXBorderLeft = -positionXBorderRight;
  positionX = engine::Random::Range(positionXBorderLeft, positionXBorderRight);
  const engine::Vec3 p = transform().Position();
  transform().SetPosition({positionX, p.y, 0});
}

void EnemyControllerMultiplayer::EveryFrame() {
  if (PassedBy(Object(), player.Get(), distanceRemove)) DestroyAfterYes();
}

void EnemyControllerMultiplayer::DestroyAfterYes() {
  GetWorld().Destroy(&Object());
}

}  // namespace game
