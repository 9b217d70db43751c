/*
 * Keeps the field below the character filled, adding at most one enemy or coin per physics step.
 * SpawnsHere decides whether this device may spawn, SpawnStep picks the object and its place, and
 * Create makes it through the room, or from the local template when there is no room. The coin
 * countdown and the next position carry over between steps, so each spawn prepares the place of
 * the one after it.
 */
#include "game/multiplayer/generator_multiplayer.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/template.h"
#include "engine/core/world.h"
#include "engine/net/room_client.h"
#include "game/multiplayer/coin_controller_multiplayer.h"
#include "game/multiplayer/enemy_controller_multiplayer.h"
#include "game/multiplayer/game_controller_multiplayer.h"
#include "game/multiplayer/match_names.h"
#include "game/multiplayer/network_templates.h"
#include "game/multiplayer/player_controller_multiplayer.h"
#include "game/round/game_values.h"

namespace game {

void GeneratorMultiplayer::OnCreate() {
  // A second generator removes its own object and leaves Instance alone. OnDestroy clears Instance
  // only for its holder, so the duplicate's end does not unset the first.
  if (Instance && Instance != this) {
    GetWorld().Destroy(&Object());
    return;
  }
  Instance = this;
}

void GeneratorMultiplayer::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void GeneratorMultiplayer::OnFirstFrame() {
  if (gameValues) {
    generationPositionY = gameValues->generationStartPosition;
    enemysToGenerateCoin = gameValues->setCoinAfterEnemys;
  }
  isSingleNor = false;
  engine::log::Info("isSingleNor: False");
}

bool GeneratorMultiplayer::SpawnsHere() const {
  const engine::net::RoomClient* client = engine::net::RoomClient::For(GetWorld());
  if (!client) return true;
  // Outside a room the answer is true only if no earlier call saw this device in one, so losing
  // the room stops spawning here.
  if (!client->InRoom()) return !hadRoom_;
  hadRoom_ = true;
  return client->IsMasterClient();
}

void GeneratorMultiplayer::EveryPhysicsStep() {
  if (SpawnsHere()) SpawnStep();
}

void GeneratorMultiplayer::SpawnStep() {
  engine::SceneObject* character = player.Get();
  if (!gameControllerMultiplayer || !gameControllerMultiplayer->isPlay || !gameValues || !character) return;
  // With the character at y 9 and a distance of 9 the limit is 0: with shifts of 1.5, spawns at
  // 3.5, 2.0 and 0.5 pass, then -1.0 waits until the character has descended.
  if (!(generationPositionY > character->transform.Position().y - gameValues->generationDistance)) return;
  const engine::Vec3 at{generationPositionX, generationPositionY, 0};
  enemysToGenerateCoin -= 1;
  // From 3 the count goes 2, 1, 0 for three enemies, then -1 gives a coin and resets it to 3.
  if (enemysToGenerateCoin < 0) {
    enemysToGenerateCoin = gameValues->setCoinAfterEnemys;
    if (engine::SceneObject* coin = Create(match_names::kCoinPath, at)) {
      if (auto* c = coin->GetComponent<CoinControllerMultiplayer>()) c->target = target;
    }
  } else {
    const std::string path = match_names::kEnemyPathPrefix + std::to_string(engine::Random::Range(1, 3));
    if (engine::SceneObject* enemy = Create(path, at)) {
      if (auto* e = enemy->GetComponent<EnemyControllerMultiplayer>()) e->target = target;
    }
  }
  generationPositionY -= gameValues->generationShift.GetRandom();
  if (PlayerControllerMultiplayer* any = PlayerControllerMultiplayer::Instance)
    generationPositionX = engine::Random::Range(any->positionXBorderLeft, any->positionXBorderRight);
}

engine::SceneObject* GeneratorMultiplayer::Create(const std::string& path, engine::Vec3 position) {
  // Counts attempts, so a spawn that ends in null is included.
  ++spawned_;
  engine::net::RoomClient* client = engine::net::RoomClient::For(GetWorld());
  if (client && client->InRoom()) return client->Instantiate(path, position, engine::Quat::Identity(), 0);
  const engine::Template* tmpl = NetworkTemplate(path);
  if (!tmpl) engine::log::Warning("match: no template {}; nothing spawned", path);
  return tmpl ? &GetWorld().Instantiate(*tmpl, position, engine::Quat::Identity()) : nullptr;
}

}  // namespace game
