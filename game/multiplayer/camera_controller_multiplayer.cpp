#include "game/multiplayer/camera_controller_multiplayer.h"

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "game/multiplayer/game_controller_multiplayer.h"

namespace game {

void CameraControllerMultiplayer::EveryFrame() {
  engine::SceneObject* t = target.Get();
  if (!t) return;
  // The target is set when the character is made, after this camera woke: its start is taken then.
  if (!haveStart_) {
    targetStart_ = t->transform.Position().xy();
    cameraStart_ = transform().Position().xy();
    haveStart_ = true;
  }
  if (!gameControllerMultiplayer || !gameControllerMultiplayer->isPlay) return;
  if (!followByX && !followByY) return;
  const engine::Vec3 camera = transform().Position();
  const engine::Vec3 p = t->transform.Position();
  // The character's displacement, from wherever the scene placed the camera.
  const float px = cameraStart_.x + (followByX ? p.x - targetStart_.x : 0);
  const float py = cameraStart_.y + (followByY ? p.y - targetStart_.y : 0);
  const engine::Vec3 goal{px, py, camera.z};
  const float blend = engine::Clamp01(engine::Time::DeltaTime() * speed);
  const engine::Vec3 next = camera + (goal - camera) * blend;
  transform().SetPosition(next);
  if (auto* holder = animationHolder.Get()) holder->transform.SetPosition(next);
}

}  // namespace game
