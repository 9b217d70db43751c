/*
 * Builds the objects of a match in the given world and links them to each other with plain
 * pointers. The networked templates are registered first, then come the camera, the tuning values,
 * the generator and the buffs, and the round controller follows once the parts it points to exist.
 * The links back to the controller are filled in last. The caller gets the main parts in a
 * MatchObjects and can go on wiring from there.
 */
#include "game/multiplayer/match_builder.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/net/network_view.h"
#include "engine/render/scene/camera.h"
#include "engine/render/scene/sprite_renderer.h"
#include "game/multiplayer/buffs_controller_multiplayer.h"
#include "game/multiplayer/camera_controller_multiplayer.h"
#include "game/multiplayer/game_controller_multiplayer.h"
#include "game/multiplayer/generator_multiplayer.h"
#include "game/multiplayer/match_names.h"
#include "game/multiplayer/match_sounds.h"
#include "game/multiplayer/pause_controller_multiplayer.h"
#include "game/round/camera_background.h"

namespace game {

// The result holds plain pointers to components that live on the world's objects, so they are good
// only as long as those objects are. The sounds are passed in by the caller and only linked here;
// null is accepted and handed on as it is.
MatchObjects BuildMatch(engine::World& world, MatchSounds* sounds, const MatchSettings& settings) {
  MatchObjects match;
  match.sounds = sounds;
  RegisterNetworkTemplates(settings.looks);

  // The rig frames the view (the character near its top); the camera follows within it.
  engine::SceneObject& rig = world.CreateObject("CameraRig");
  // With the default start of 6.5 and size of 5 the view spans y 1.5 to 11.5, so a character at y
  // 9 stands 2.5 below the top edge.
  rig.transform.SetPosition({0, settings.cameraStartY, 0});
  engine::SceneObject& cameraObject = world.CreateObject("Main Camera", &rig.transform);
  cameraObject.SetTag("MainCamera");
  // Local to the rig, so moving the rig carries the camera along. The -10 keeps it off the z 0
  // plane where the generator places its objects.
  cameraObject.transform.SetLocalPosition({0, 0, -10});
  match.camera = &cameraObject.AddComponent<engine::Camera>();
  match.camera->orthographicSize = settings.cameraSize;

  engine::SceneObject& valuesObject = world.CreateObject(match_names::kGameValues);
  match.values = &valuesObject.AddComponent<GameValues>();
  // The tuning is copied field by field: a new field in MatchSettings has no effect on the round
  // until it is also copied here.
  match.values->speedPlayer = settings.speedPlayer;
  match.values->setCoinAfterEnemys = settings.setCoinAfterEnemys;
  match.values->generationStartPosition = settings.generationStartPosition;
  match.values->generationShift = settings.generationShift;
  match.values->generationDistance = settings.generationDistance;
  match.values->timeToChangeScore = settings.timeToChangeScore;
  match.values->timeToChangeValues = settings.timeToChangeValues;

  engine::SceneObject& generatorObject = world.CreateObject("GeneratorMultiplayer");
  match.generator = &generatorObject.AddComponent<GeneratorMultiplayer>();
  // The generator spawns nothing without its values, its controller and a player. The first two
  // are linked in this function; the player is not, so the field stays empty until that is set.
  match.generator->gameValues = match.values;

  engine::SceneObject& buffsObject = world.CreateObject("BuffsControllerMultiplayer");
  match.buffs = &buffsObject.AddComponent<BuffsControllerMultiplayer>();
  match.buffs->soundPlayingInterface = sounds;

  match.cameraController = &cameraObject.AddComponent<CameraControllerMultiplayer>();

  // The controller's remote calls travel through this scene view: the same object on every device.
  engine::SceneObject& controllerObject = world.CreateObject(match_names::kController);
  controllerObject.AddComponent<engine::net::NetworkView>(match_names::kControllerViewId);
  match.controller = &controllerObject.AddComponent<GameControllerMultiplayer>();
  match.pause = &controllerObject.AddComponent<PauseControllerMultiplayer>();
  match.pause->gameControllerMultiplayer = match.controller;
  GameControllerMultiplayer& c = *match.controller;
  c.pauseControllerMultiplayer = match.pause;
  c.cameraControllerMultiplayer = match.cameraController;
  c.soundPlayingInterface = sounds;
  c.gameValues = match.values;
  c.generatorMultiplayer = match.generator;
  c.buffsControllerMultiplayer = match.buffs;
  match.generator->gameControllerMultiplayer = match.controller;
  match.buffs->gameControllerMultiplayer = match.controller;
  match.cameraController->gameControllerMultiplayer = match.controller;

  if (settings.background) {
    auto& loop = cameraObject.AddComponent<backgroundLoop>();
    // The orthographic size is half the view's height, so a size of 5 gives a square of 10 by 10,
    // as tall as the view.
    const float tile = settings.cameraSize * 2;
    // The far and near pictures already laid one over the other: one opaque copy per frame.
    engine::SceneObject& layer = world.CreateObject("background");
    layer.transform.SetPosition({0, settings.cameraStartY, 0});
    auto& sprite = layer.AddComponent<engine::SpriteRenderer>();
    sprite.sprite = "background";
    sprite.drawMode = engine::SpriteDrawMode::Sliced;
    sprite.size = {tile, tile};
    // A low order keeps the picture behind sprites with a higher one.
    sprite.sortingOrder = -20;
    loop.levels.push_back(&layer);
  }
  return match;
}

}  // namespace game
