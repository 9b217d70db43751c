/*
 * Shows the ad panel, then draws an index below the number of clips and hands it to the panel's
 * animator.
 */
#include "game/round/ads_controller.h"

#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/render/scene/animator.h"

void ADsController::ADsWatching() {
  if (engine::SceneObject* panel = ADPanel.Get()) panel->SetActive(true);
  randomNumber = engine::Random::Range(0, static_cast<int>(ADclips.size()));
  if (engine::Animator* animator = ADPanelAnimator.Get()) animator->SetInteger("RandomNumber", randomNumber);
}
