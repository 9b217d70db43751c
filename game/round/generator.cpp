/*
 * Fills the field below the descending character with enemies, coins and tokens from the pool, at
 * most one object per TryToGenerate call. Two counters, lowered once per row, decide the kind; the
 * position for the following row is drawn only after the current one has spawned. Picks come from
 * the round's random stream, so adding, dropping or reordering a draw changes the ones after it.
 */
#include "game/round/generator.h"

#include <optional>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "game/data/game_config_keys.h"
#include "game/round/game_controller.h"
#include "game/round/game_values.h"
#include "game/round/pickups.h"
#include "game/round/player_controller.h"
#include "game/round/pooling_system.h"
#include "game/round/round_data.h"
#include "game/round/round_inputs.h"
#include "game/round/round_random.h"

namespace game {

void Generator::OnCreate() {
  // The first generator stays: a second one destroys its own object, and the check in OnDestroy
  // keeps it from clearing the first one's Instance.
  if (Instance && Instance != this) {
    GetWorld().Destroy(&Object());
    return;
  }
  Instance = this;
  // Room for names such as "Enemy1", so building one per spawn needs no new allocation.
  randomName.reserve(8);
}

void Generator::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void Generator::OnFirstFrame() {
  if (!gameValues) return;
  generationPositionY = gameValues->generationStartPosition;
  enemysToGenerateCoin = gameValues->setCoinAfterEnemys;
  enemysToGeneratepreOVK = gameValues->setpreOVKAfterEnemys;
}

void Generator::TryToGenerate() {
  if (!gameController || !gameValues || !gameController->isPlay) return;
  engine::SceneObject* character = player.Get();
  if (!character) return;
  const float y = character->transform.Position().y;
  // With a distance of 5 and the character at y -20, a row at -24 is due (above -25) and one at
  // -26 waits.
  if (!(generationPositionY > y - gameValues->generationDistance)) return;

  std::optional<int> collectable = RoundInputs::TokensLeft();
  // Leaves before the counters move, so the same row is tried again on the next call.
  if (!collectable) return;
  const int a = *collectable;

  enemysToGenerateCoin -= 1;
  // Stands still while no tokens are left. With coins set to 5 and the token count resting above
  // 0, five enemies (4, 3, 2, 1, 0) are followed by a coin at -1.
  if (a > 0) enemysToGeneratepreOVK -= 1;
  const int c = enemysToGenerateCoin;
  const int t = enemysToGeneratepreOVK;
  if (c < 0 && t < 0) {
    enemysToGenerateCoin = gameValues->setCoinAfterEnemys;
    enemysToGeneratepreOVK = gameValues->setpreOVKAfterEnemys;
    SpawnEnemy();
  } else if (c < 0) {
    enemysToGenerateCoin = gameValues->setCoinAfterEnemys;
    SpawnCoin();
  } else if (a > 0 && t < 0) {
    enemysToGeneratepreOVK = gameValues->setpreOVKAfterEnemys;
    SpawnToken();
  } else if (c == 0 && t <= 0) {
    // When the coin count reaches 0 with the token count spent too, an enemy takes the row and
    // both counts start over.
    enemysToGenerateCoin = gameValues->setCoinAfterEnemys;
    enemysToGeneratepreOVK = gameValues->setpreOVKAfterEnemys;
    SpawnEnemy();
  } else {
    SpawnEnemy();
  }

  generationPositionY -= gameValues->generationShift.GetRandom(RoundRandom());
  // Without a player both borders stay 0, and the next row lands at x 0.
  float left = 0, right = 0;
  if (PlayerController* pc = PlayerController::Instance) {
    left = pc->positionXBorderLeft;
    right = pc->positionXBorderRight;
  }
  generationPositionX = RoundRandom().Range(left, right);
}

void Generator::SpawnCoin() {
  if (!PoolingSystem::Instance) return;
  engine::SceneObject* object = PoolingSystem::Instance->Instantiate(
      "Coin", {generationPositionX, generationPositionY, 0}, engine::Quat::Identity());
  // Recorded before the null check, so lastSpawned is null when the pool returned nothing.
  lastSpawned = object;
  if (!object) return;
  if (auto* coin = object->GetComponent<CoinController>()) coin->target = player;
}

void Generator::SpawnToken() {
  if (!PoolingSystem::Instance) return;
  engine::SceneObject* object = PoolingSystem::Instance->Instantiate(
      "preOVK", {generationPositionX, generationPositionY, 0}, engine::Quat::Identity());
  lastSpawned = object;
  if (!object) return;
  if (auto* token = object->GetComponent<preOVKController>()) token->target = player;
}

void Generator::SpawnEnemy() {
  if (!PoolingSystem::Instance) return;
  // The upper end is excluded, so this gives 1 or 2. The name is built from a single digit
  // character and works only up to 9.
  randomNumber = RoundRandom().Range(1, 3);
  randomName.assign("Enemy");
  randomName.push_back(static_cast<char>('0' + randomNumber));
  engine::SceneObject* object = PoolingSystem::Instance->Instantiate(
      randomName, {generationPositionX, generationPositionY, 0}, engine::Quat::Identity());
  lastSpawned = object;
  if (!object) return;
  if (auto* enemy = object->GetComponent<EnemyController>()) enemy->target = player;
}

}  // namespace game
