/*
 * Each transition has its own flag and is skipped when that flag is off or its template is unset.
 */
#include "game/shell/animation_controller.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "game/common/scene_names.h"

void AnimationController::OnFirstFrame() {
  if (animateSceneOn && animationSceneOn.IsSet()) GetWorld().Instantiate(animationSceneOn);
}

void AnimationController::SceneWillBeClosedSoon() {
  if (!animateSceneOff || !animationSceneOff.IsSet()) return;
  engine::World& world = GetWorld();
  engine::SceneObject* holder =
      isSetToAnimationHolder ? world.Find(game::object_names::kAnimationHolder) : nullptr;
  // Reached when the holder is not wanted and also when the scene has none; the copy then gets no
  // parent and no extra scaling.
  if (holder == nullptr) {
    world.Instantiate(animationSceneOff);
    return;
  }
  // The template's builder places the copy; under the holder it keeps that local position.
  engine::SceneObject& copy = world.Instantiate(animationSceneOff, &holder->transform);
  copy.transform.SetLocalScale({1.5f, 1.5f, 1});
}
