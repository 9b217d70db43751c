// Assembles the world side of a single-player round into the active scene: camera, round
// controller and tuning, character, clones, the Destroy sweep, pool, spawner and background. The
// game scene adds its HUD on top; tests build rounds with their own values.
#pragma once

#include "engine/core/math.h"
#include "game/round/game_values.h"
#include "game/round/round_templates.h"

namespace engine {
class Camera;
class SceneObject;
class World;
}  // namespace engine

namespace game {

class BackgroundController;
class BuffsController;
class CameraController;
class CloneBuff;
class GameController;
class Generator;
class PlayerController;
class PoolingSystem;
class RoundFeedback;

struct RoundSettings {
  // Tuning (see GameValues); the defaults are the game's own.
  // The speed keeps growing for about 90 s (1.3 to 5 by 1.5 % a second), so a round gets harder
  // the longer it lasts, continues included.
  GameValue speedPlayer{1.3f, 5, 1.5f, false, true};
  int setCoinAfterEnemys = 3;
  int setpreOVKAfterEnemys = 4;  // with 3: a token about every seventh spawn, while tokens are collectable
  float generationStartPosition = -3;
  FromToFloat generationShift{1.3f, 2.0f};
  float generationDistance = 9;
  float timeToChangeScore = 0.5f;
  float timeToChangeValues = 1;

  engine::Vec3 characterStart{0, 2.5f, 0};
  float characterSize = 0.7f;
  float characterRadius = 0.3f;
  float cameraSize = 5;  // half the view's height
  RoundLooks looks;
  bool countIn = true;  // false: play from the first physics step
  bool background = true;
  RoundFeedback* feedback = nullptr;
};

struct RoundObjects {
  engine::Camera* camera = nullptr;
  CameraController* cameraController = nullptr;
  GameController* controller = nullptr;
  GameValues* values = nullptr;
  engine::SceneObject* player = nullptr;
  PlayerController* playerController = nullptr;
  CloneBuff* clones[3] = {nullptr, nullptr, nullptr};
  engine::SceneObject* destroyTrigger = nullptr;
  BuffsController* buffs = nullptr;
  PoolingSystem* pool = nullptr;
  Generator* generator = nullptr;
};

RoundObjects BuildRound(engine::World& world, const RoundSettings& settings = {});

}  // namespace game
