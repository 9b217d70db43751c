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
    haveStart_ = true;
  }
  if (!gameControllerMultiplayer || !gameControllerMultiplayer->isPlay) return;
  if (!followByX && !followByY) return;
  // The camera's own position within the rig that frames the match: it shows the character's
  // displacement since its start, as the single-player camera does.
  const engine::Vec3 camera = transform().LocalPosition();
  const engine::Vec3 p = t->transform.Position();
  const float px = followByX ? p.x - targetStart_.x : 0;
  const float py = followByY ? p.y - targetStart_.y : 0;
  const engine::Vec3 goal{px, py, camera.z};
  const float blend = engine::Clamp01(engine::Time::DeltaTime() * speed);
  const engine::Vec3 next = camera + (goal - camera) * blend;
  transform().SetLocalPosition(next);
  if (auto* holder = animationHolder.Get()) holder->transform.SetPosition(transform().Position());
}

}  // namespace game
