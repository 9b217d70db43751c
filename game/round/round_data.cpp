/*
 * Turns the round's questions about stored progress into calls on the data singletons, so the
 * round deals in ints, optionals and its own Booster enum instead of the stored records.
 * Configuration and boosters go to GameDataManager, while reload notices come from DataManager.
 */
#include "game/round/round_data.h"

#include "game/data/cheat_controller.h"
#include "game/data/data_manager.h"
#include "game/data/game_data_manager.h"

namespace game::round_data {

namespace {
// Whatever is not Clone becomes Destroy, so a new Booster value needs its own case here.
BoosterTypes TypeOf(Booster booster) {
  return booster == Booster::Clone ? BoosterTypes::Clone : BoosterTypes::Destroy;
}
}  // namespace

std::optional<int> GetConfigInt(std::string_view key) {
  if (CheatController::IsCheating) return std::nullopt;
  GameDataManager* manager = GameDataManager::Instance();
  if (!manager->isLoaded) manager->Load();
  // Read the live entry in place: the spawner asks at every spawn, and a copy of the entry would
  // allocate its key each time.
  if (manager->playerData) {
    for (const GameConfig& entry : manager->playerData->GameConfigs) {
      if (entry.Key == key) return entry.ToInt();
    }
  }
  // Reached when the key is absent or there is no player data; an empty answer from the manager is
  // passed on as nullopt.
  std::optional<GameConfig> created = manager->GetGameConfig<std::int32_t>(key);
  if (!created) return std::nullopt;
  return created->ToInt();
}

void SetConfigInt(std::string_view key, int value) {
  GameDataManager::Instance()->UpdateGameConfig(key, ConfigValue(value));
}

int BoosterAmount(Booster booster) {
  BoosterData* entry = GameDataManager::Instance()->GetBoosterData(TypeOf(booster), 0);
  return entry ? entry->BoosterAmount : 0;
}

bool UpdateBooster(Booster booster, int delta) {
  return GameDataManager::Instance()->UpdateBoosterData(TypeOf(booster), delta);
}

void GetCoin(std::function<void(int)> done) {
  GameDataManager::Instance()->GetCoin([done = std::move(done)](std::int32_t balance) { done(balance); });
}

int SubscribeLoadedData(std::function<void()> onLoaded) {
  return static_cast<int>(DataManager::Instance()->OnLoadedData.AddListener(std::move(onLoaded)));
}

void UnsubscribeLoadedData(int id) {
  // HasInstance is asked first, so a late unsubscribe, for instance during shutdown, does not go
  // through a manager that is gone.
  if (id != 0 && DataManager::HasInstance())
    DataManager::Instance()->OnLoadedData.RemoveListener(static_cast<engine::Event<>::ListenerId>(id));
}

}  // namespace game::round_data
