// Assembles the world side of a two-player match into the active scene: the camera, the tuning,
// the round controller with its scene view, the pause controller, the spawner, the buffs and the
// background. The round scene adds its HUD and panels; tests build matches with their own values.
// The round controller makes the character when the scene wakes, after the scene is built.
#pragma once

#include "engine/core/math.h"
#include "game/multiplayer/network_templates.h"
#include "game/round/game_values.h"

namespace engine {
class Camera;
class World;
}  // namespace engine

namespace game {

class BuffsControllerMultiplayer;
class CameraControllerMultiplayer;
class GameControllerMultiplayer;
class GeneratorMultiplayer;
class MatchSounds;
class PauseControllerMultiplayer;

struct MatchSettings {
  GameValue speedPlayer{1.8f, 3.6f, 8, false, true};
  int setCoinAfterEnemys = 3;
  // The character starts at y 9 (the controller's fixed start); the field begins below it.
  float generationStartPosition = 3.5f;
  FromToFloat generationShift{1.1f, 1.8f};
  float generationDistance = 9;
  float timeToChangeScore = 0.5f;
  float timeToChangeValues = 1;
  float cameraSize = 5;
  float cameraStartY = 6.5f;  // the character near the top of the view
  bool background = true;
  MatchLooks looks;
};

struct MatchObjects {
  engine::Camera* camera = nullptr;
  CameraControllerMultiplayer* cameraController = nullptr;
  GameValues* values = nullptr;
  GameControllerMultiplayer* controller = nullptr;
  PauseControllerMultiplayer* pause = nullptr;
  GeneratorMultiplayer* generator = nullptr;
  BuffsControllerMultiplayer* buffs = nullptr;
  MatchSounds* sounds = nullptr;
};

// `sounds` (may be null) is placed on the object named "SoundPlayingInterface" by the caller.
MatchObjects BuildMatch(engine::World& world, MatchSounds* sounds, const MatchSettings& settings = {});

}  // namespace game
