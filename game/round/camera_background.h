// What frames the round: the camera following the character's descent (with a pipeline of
// extensions, one of which holds its x), the repeating background layers, background pieces that
// move ahead of the character, the scrolling backdrop, full-screen sprites and the pause screen.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {
class RawImage;
class SceneObject;
}  // namespace engine

namespace game {

class GameController;
class PlayerController;

// The stages of the camera follow; extensions hear about each one after it ran.
enum class CameraStage { Body, Finalize };
struct CameraState {
  engine::Vec3 rawPosition;
};

class CameraPipelineExtension : public engine::Component {
 public:
  virtual void PostPipelineStageCallback(CameraStage stage, CameraState& state, float deltaTime) = 0;
};

class CameraController : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> target;
  engine::Ref<engine::SceneObject> animationHolder;
  bool followByX = false;
  bool followByY = true;
  float speed = 10;

  void OnFirstFrame() override;
  void EveryFrame() override;

 private:
  engine::Vec2 targetStart_{};
  std::vector<CameraPipelineExtension*> extensions_;
};

// Holds the camera's x at m_XPosition after the positioning stage.
class VirtualCameraLocking : public CameraPipelineExtension {
 public:
  float m_XPosition = 0;
  void PostPipelineStageCallback(CameraStage stage, CameraState& state, float deltaTime) override;
};

// Tiles each background layer vertically around the camera and keeps the tiles repeating.
class backgroundLoop : public engine::Component {
 public:
  std::vector<engine::Ref<engine::SceneObject>> levels;
  float choke = 0;
  float scrollSpeed = 0;
  engine::Vec2 screenBounds{};

  void OnFirstFrame() override;
  void EveryFrame() override;
  void AfterEveryFrame() override;

  // The tiles of layer `index`, in their current order.
  const std::vector<engine::SceneObject*>& Tiles(size_t index) const { return tiles_[index]; }

 private:
  void Tile(engine::SceneObject& layer, std::vector<engine::SceneObject*>& tiles);
  void Reposition(std::vector<engine::SceneObject*>& tiles);
  std::vector<std::vector<engine::SceneObject*>> tiles_;
};

// A background piece that jumps `value` in y each time the character enters it.
class BackgroundController : public engine::Component {
 public:
  float value = -90;
  void OnTriggerEnter(const engine::Contact& contact) override;
};

// Scrolls a full-screen backdrop's texture while the round is in play.
class Scroller : public engine::Component {
 public:
  static inline Scroller* Instance = nullptr;
  engine::Ref<engine::RawImage> image;
  float x = 0;
  float valuey_ = 5;
  float bolum = 1;  // the scene supplies it; never 0

  void OnCreate() override { Instance = this; }
  void OnDestroy() override;
  void EveryFrame() override;
};

// Scales its sprite to cover the screen.
class SpriteStretch : public engine::Component {
 public:
  bool KeepAspectRatio = false;
  void OnFirstFrame() override;
};

// The pause screen of the round.
class PauseController : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> canvasPause;
  engine::Ref<GameController> gameController;
  engine::Ref<PlayerController> playerController;

  // The pause button, the resume button and the menu button (which leaves the round) go through
  // the round's door (round_inputs.h); Begin/EndPause are what they do.
  void PauseBegin();
  void PauseEnd();
  void SetTimeScaleDefault();
  void BeginPause();
  void EndPause();
  void PauseCanvasShow();
  void PauseCanvasHide();
  // The app going to the background pauses a running round.
  void OnAppPause(bool paused) override;
  // A desktop window losing the focus pauses a running round too.
  void OnAppFocus(bool focused) override { OnAppPause(!focused); }
};

}  // namespace game
