/*
 * Holds the round's view code: a camera that follows its target, background layers that scroll and
 * wrap, a sprite stretched to the view, and the pause screen. The camera works out a position,
 * lets its extensions change it in stages and only then applies it. The background loop moves its
 * own object every frame and afterwards moves end tiles to the other side of a layer. Pausing
 * stops the engine's clock and records whether it interrupted a running round, so that resuming
 * restarts only such a round.
 */
#include "game/round/camera_background.h"
#include "game/round/round_inputs.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/scene/camera.h"
#include "engine/render/scene/sprite_renderer.h"
#include "engine/ui/raw_image.h"
#include "game/common/scene_names.h"
#include "game/round/game_controller.h"
#include "game/round/player_controller.h"

namespace game {

// ---- camera ----

void CameraController::OnFirstFrame() {
  // The camera follows the target's distance from this point, not its absolute position.
  if (auto* t = target.Get()) targetStart_ = t->transform.Position().xy();
}

void CameraController::EveryFrame() {
  engine::SceneObject* t = target.Get();
  if (!t) return;
  if (!followByX && !followByY) return;
  const engine::Vec3 camera = transform().Position();
  const engine::Vec3 p = t->transform.Position();
  const float px = followByX ? p.x - targetStart_.x : 0;
  const float py = followByY ? p.y - targetStart_.y : 0;
  // An axis that is not followed has goal 0, so the camera eases towards 0 on it rather than
  // keeping its start value. Depth is left unchanged.
  const engine::Vec3 goal{px, py, camera.z};
  const float dt = engine::Time::DeltaTime();
  // A dt of 0.02 and a speed of 5 cover a tenth of the remaining way. The clamp stops a long frame
  // from overshooting the goal.
  const float blend = engine::Clamp01(dt * speed);
  CameraState state{camera + (goal - camera) * blend};
  extensions_.clear();  // keeps its capacity: no allocation once the extensions are known
  Object().GetComponents<CameraPipelineExtension>(extensions_);
  // All active extensions get the Body stage before any gets Finalize, so a Finalize step works on
  // the result of every Body change.
  for (CameraStage stage : {CameraStage::Body, CameraStage::Finalize}) {
    for (CameraPipelineExtension* extension : extensions_) {
      if (extension->IsActiveAndEnabled()) extension->PostPipelineStageCallback(stage, state, dt);
    }
  }
  transform().SetPosition(state.rawPosition);
  if (auto* holder = animationHolder.Get()) holder->transform.SetPosition(state.rawPosition);
}

void VirtualCameraLocking::PostPipelineStageCallback(CameraStage stage, CameraState& state,
                                                     float /*deltaTime*/) {
  // Overrides the followed x, while y still comes from the camera's easing.
  if (stage == CameraStage::Body) state.rawPosition.x = m_XPosition;
}

// ---- background layers ----

void backgroundLoop::OnFirstFrame() {
  auto* camera = Object().GetComponent<engine::Camera>();
  if (!camera) camera = engine::Camera::Main();
  if (camera) {
    const engine::Vec3 corner = camera->ScreenToWorldPoint(
        {static_cast<float>(camera->PixelWidth()), static_cast<float>(camera->PixelHeight()), 0});
    // Relative to the camera, so the bounds are half the view whatever the camera's start.
    screenBounds = (corner - camera->transform().Position()).xy();
  }
  // One list per level, at the same index; a level that is unset keeps an empty list, which
  // Reposition skips.
  tiles_.assign(levels.size(), {});
  for (size_t i = 0; i < levels.size(); ++i) {
    if (auto* layer = levels[i].Get()) Tile(*layer, tiles_[i]);
  }
}

void backgroundLoop::Tile(engine::SceneObject& layer, std::vector<engine::SceneObject*>& tiles) {
  auto* source = layer.GetComponent<engine::SpriteRenderer>();
  if (!source) return;
  const float w = source->GetBounds().Size().x;
  const float step = w - choke;
  // Guards the division below. Leaving here keeps the layer's own sprite, since it is removed only
  // after tiling.
  if (step <= 0) return;
  // With a width of 6, a choke of 1 and a half view of 6, the step is 5 and n is 3. The loop
  // includes n, so four tiles are made.
  const int n = static_cast<int>(std::ceil(2 * screenBounds.x / step));
  const engine::Vec3 base = layer.transform.Position();
  for (int i = 0; i <= n; ++i) {
    engine::SceneObject& tile = GetWorld().CreateObject(layer.Name() + std::to_string(i), &layer.transform);
    auto& sprite = tile.AddComponent<engine::SpriteRenderer>();
    sprite.sprite = source->sprite;
    sprite.color = source->color;
    sprite.drawMode = source->drawMode;
    sprite.size = source->size;
    sprite.sortingLayer = source->sortingLayer;
    sprite.sortingOrder = source->sortingOrder;
    tile.transform.SetPosition({base.x * static_cast<float>(i), step * static_cast<float>(i), base.z});
    tiles.push_back(&tile);
  }
  // Only the tiles draw.
  GetWorld().Destroy(source);
}

void backgroundLoop::EveryFrame() {
  // A critically damped step towards p + scrollSpeed, starting from rest every frame.
  const float dt = engine::Time::DeltaTime();
  const float omega = 2.0f / 0.3f;
  const float x = omega * dt;
  // Approximates exp(-x). A dt of 0.02 gives x = 0.133 and e = 0.875, which moves the object by
  // about 0.008 of scrollSpeed; a dt of 0 moves nothing.
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  engine::Vec3 p = transform().Position();
  p.y = p.y + scrollSpeed * (1 - (1 + x) * e);
  transform().SetPosition(p);
}

void backgroundLoop::AfterEveryFrame() {
  for (auto& tiles : tiles_)
    Reposition(tiles);
}

// Keeps the list ordered from the lowest tile to the highest and moves at most one tile per layer
// in a frame.
void backgroundLoop::Reposition(std::vector<engine::SceneObject*>& tiles) {
  if (tiles.size() < 2) return;
  engine::SceneObject* first = tiles.front();
  engine::SceneObject* last = tiles.back();
  auto* lastSprite = last->GetComponent<engine::SpriteRenderer>();
  if (!lastSprite) return;
  const float h = lastSprite->GetBounds().extents.y - choke;
  const float cy = transform().Position().y;
  const float sy = screenBounds.y;
  const engine::Vec3 lp = last->transform.Position();
  const engine::Vec3 fp = first->transform.Position();
  // With the last tile at y 10, h = 4 and a half view of 5, passing y 9 moves the lowest tile to y
  // 18. The positions were read before the rotation, so lp still belongs to the old top tile.
  if (cy + sy > lp.y + h) {
    std::rotate(tiles.begin(), tiles.begin() + 1, tiles.end());
    first->transform.SetPosition({lp.x, lp.y + 2 * h, lp.z});
  } else if (cy - sy < fp.y - h) {
    std::rotate(tiles.rbegin(), tiles.rbegin() + 1, tiles.rend());
    last->transform.SetPosition({fp.x, fp.y - 2 * h, fp.z});
  }
}

void BackgroundController::OnTriggerEnter(const engine::Contact& contact) {
  if (!contact.other || !contact.other->CompareTag(tags::kPlayer)) return;
  const engine::Vec3 p = transform().Position();
  // Each entry of the player lifts this object by value and puts its z at 0.
  transform().SetPosition({p.x, p.y + value, 0});
}

void Scroller::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void Scroller::EveryFrame() {
  GameController* controller = GameController::Instance;
  engine::RawImage* raw = image.Get();
  // The texture stands still whenever the round is not in play, whatever the time scale is.
  if (!controller || !controller->isPlay || !raw) return;
  const float dt = engine::Time::DeltaTime();
  raw->uvRect.x += x * dt;
  raw->uvRect.y += -(valuey_ / bolum) * dt;
}

void SpriteStretch::OnFirstFrame() {
  engine::Camera* camera = engine::Camera::Main();
  auto* sprite = Object().GetComponent<engine::SpriteRenderer>();
  if (!camera || !sprite) return;
  const engine::Vec3 corner = camera->ScreenToWorldPoint(
      {static_cast<float>(camera->PixelWidth()), static_cast<float>(camera->PixelHeight()), 0});
  const engine::Vec3 e = corner - camera->transform().Position();
  const engine::Vec3 s = sprite->GetBounds().Size();
  if (s.x <= 0 || s.y <= 0) return;
  float sx = 2 * e.x / s.x;
  float sy = 2 * e.y / s.y;
  // The larger factor fills both axes. A half view of 5.5 by 11 and a sprite of 5 by 5 give 2.2
  // and 4.4, so both become 4.4 and the final scale is 2.
  if (KeepAspectRatio) sx = sy = std::max(sx, sy);
  transform().SetLocalScale({sx / 2.2f, sy / 2.2f, 1});
}

// ---- pause ----

void PauseController::PauseBegin() {
  if (!RoundInputs::Route(RoundEvent::Pause)) BeginPause();
}

void PauseController::PauseEnd() {
  if (!RoundInputs::Route(RoundEvent::Resume)) EndPause();
}

void PauseController::BeginPause() {
  if (auto* canvas = canvasPause.Get()) canvas->SetActive(true);
  if (playerController) playerController->CloseMovementButton();
  engine::Time::SetTimeScale(0);
  // Only a round in play is marked for resuming. Pausing during the count-in leaves the mark
  // alone, so EndPause does not start the round early.
  if (gameController && gameController->isPlay) {
    gameController->isPlay = false;
    gameController->isWaitOnPause = true;
  }
}

void PauseController::EndPause() {
  if (auto* canvas = canvasPause.Get()) canvas->SetActive(false);
  if (playerController) playerController->OpenMovementButton();
  if (gameController && gameController->OfferOnScreen()) {
    // The offer holds the round (after a failed payment it even counts as "in play" at time
    // scale 0): resuming would play the round on underneath it. The offer decides how it goes on.
    // An open offer keeps the game frozen; one that has timed out lets the round's end go on.
    gameController->isWaitOnPause = false;
    // While timerAD is set the clock stays at 0 and only the canvas and the turn button change.
    if (!gameController->timerAD) engine::Time::SetTimeScale(1);
    return;
  }
  // The clock restarts even when no round was interrupted, so whatever was waiting on it can go
  // on.
  engine::Time::SetTimeScale(1);
  if (gameController && gameController->isWaitOnPause) {
    gameController->isPlay = true;
    gameController->isWaitOnPause = false;
  }
}

void PauseController::SetTimeScaleDefault() {
  // From the pause screen's menu button: the round is left here.
  if (!RoundInputs::Route(RoundEvent::Quit)) engine::Time::SetTimeScale(1);
}

// Switches the canvas alone; the clock, the turn button and the round's flags stay as they are.
void PauseController::PauseCanvasShow() {
  if (auto* canvas = canvasPause.Get()) canvas->SetActive(true);
}

void PauseController::PauseCanvasHide() {
  if (auto* canvas = canvasPause.Get()) canvas->SetActive(false);
}

// Returning to the app does nothing here, so the round stays paused until PauseEnd is called.
void PauseController::OnAppPause(bool paused) {
  // Only a round that is running is paused: a stopped round (count-in, the offer) stays as it is.
  if (!paused || !gameController || !gameController->isPlay || gameController->OfferOnScreen()) return;
  const engine::SceneObject* canvas = canvasPause.Get();
  if (canvas != nullptr && canvas->ActiveSelf()) return;  // already showing
  PauseBegin();
}

}  // namespace game
