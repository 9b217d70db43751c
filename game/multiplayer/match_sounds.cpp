/*
 * Looks the sounds up by object name and returns nullptr both when the object is missing and when
 * it carries no MatchSounds.
 */
#include "game/multiplayer/match_sounds.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace game {

MatchSounds* MatchSounds::Find(const engine::World& world) {
  engine::SceneObject* holder = world.Find(kObjectName);
  return holder ? holder->GetComponent<MatchSounds>() : nullptr;
}

}  // namespace game
