// Assembles the world side of a single-player round into the active scene: camera, round
// controller and tuning, character, clones, the Destroy sweep, pool, spawner and background. The
// game scene adds its HUD on top; tests build rounds with their own values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/math.h"
#include "game/round/game_values.h"
#include "game/round/round_templates.h"
#include "game/round/round_tuning.h"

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
class RoundInputs;

struct RoundSettings {
  // The round's GameValues: the game's tuning from its settings asset (round_tuning.h); tests
  // change single values.
  GameValuesData tuning = RoundTuning::Load();

  engine::Vec3 characterStart{0, 2.5f, 0};
  float characterSize = 0.7f;
  float characterRadius = 0.3f;
  float cameraSize = 5;  // half the view's height
  RoundLooks looks;
  bool countIn = true;  // false: play from the first physics step
  bool background = true;
  RoundFeedback* feedback = nullptr;
  // The seed of the round's random stream (round_random.h); without one, the next seed of the
  // run's seed stream (engine::Random::NextStreamSeed).
  std::optional<uint64_t> seed;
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
  RoundInputs* inputs = nullptr;
};

RoundObjects BuildRound(engine::World& world, const RoundSettings& settings = {});

// The build a recording was made by: the game's version and the revision it was built from. A
// recording from another build is not played (its rounds may go differently).
const std::string& RoundBuild();

// Points the sounds and haptics of the round now running (controller, character, buffs, clones)
// at `feedback`; nullptr silences them (benchmarks and tests without an audio device).
void SetRoundFeedback(RoundFeedback* feedback);

}  // namespace game
