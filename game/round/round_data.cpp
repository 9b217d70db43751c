/*
 * Answers the round's data calls from one of two places, chosen by g_detached at the top of each
 * call: an in-memory scratch map, or the game data managers. Configuration values and booster
 * amounts share the one map under separate keys. SetDetached empties the map on each call, so
 * scratch values last only until the next switch.
 */
#include "game/round/round_data.h"

#include <map>
#include <string>

#include "game/data/cheat_controller.h"
#include "game/data/data_manager.h"
#include "game/data/game_data_manager.h"

namespace game::round_data {

namespace {

bool g_detached = false;

std::map<std::string, int, std::less<>>& Scratch() {
  static std::map<std::string, int, std::less<>> scratch;
  return scratch;
}

// The map's transparent comparison finds a string_view without building a string; a key is
// allocated only on its first use, with value 0. The reference stays good while other keys are
// added, but not past SetDetached.
int& ScratchEntry(std::string_view key) {
  auto& scratch = Scratch();
  auto it = scratch.find(key);
  if (it == scratch.end()) it = scratch.emplace(std::string(key), 0).first;
  return it->second;
}

// The prefix keeps the booster counts apart from configuration keys in the same map.
constexpr std::string_view kScratchClone = "booster:Clone";
constexpr std::string_view kScratchDestroy = "booster:Destroy";

BoosterTypes TypeOf(Booster booster) {
  return booster == Booster::Clone ? BoosterTypes::Clone : BoosterTypes::Destroy;
}
}  // namespace

std::string PlayerId() {
  if (g_detached || !DataManager::HasInstance()) return {};
  const int id = DataManager::Instance()->playerId;
  return id > 0 ? std::to_string(id) : std::string();
}

void SetDetached(bool detached) {
  g_detached = detached;
  Scratch().clear();
}

bool Detached() {
  return g_detached;
}

std::optional<int> GetConfigInt(std::string_view key) {
  if (g_detached) return ScratchEntry(key);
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
  // Reached when no player data is held or its list lacks the key; the manager then supplies the
  // entry.
  std::optional<GameConfig> created = manager->GetGameConfig<std::int32_t>(key);
  if (!created) return std::nullopt;
  return created->ToInt();
}

void SetConfigInt(std::string_view key, int value) {
  if (g_detached) {
    ScratchEntry(key) = value;
    return;
  }
  GameDataManager::Instance()->UpdateGameConfig(key, ConfigValue(value));
}

int BoosterAmount(Booster booster) {
  if (g_detached) return ScratchEntry(booster == Booster::Clone ? kScratchClone : kScratchDestroy);
  BoosterData* entry = GameDataManager::Instance()->GetBoosterData(TypeOf(booster), 0);
  return entry ? entry->BoosterAmount : 0;
}

bool UpdateBooster(Booster booster, int delta) {
  if (g_detached) {
    ScratchEntry(booster == Booster::Clone ? kScratchClone : kScratchDestroy) += delta;
    return true;
  }
  return GameDataManager::Instance()->UpdateBoosterData(TypeOf(booster), delta);
}

// Detached, `done` is dropped without being called, so a caller can't count on an answer.
void GetCoin(std::function<void(int)> done) {
  if (g_detached) return;
  GameDataManager::Instance()->GetCoin([done = std::move(done)](std::int32_t balance) { done(balance); });
}

int SubscribeLoadedData(std::function<void()> onLoaded) {
  if (g_detached) return 0;
  return static_cast<int>(DataManager::Instance()->OnLoadedData.AddListener(std::move(onLoaded)));
}

void UnsubscribeLoadedData(int id) {
  if (g_detached) return;
  // Id 0 is what a detached SubscribeLoadedData returned, so there is no listener to remove.
  if (id != 0 && DataManager::HasInstance())
    DataManager::Instance()->OnLoadedData.RemoveListener(static_cast<engine::Event<>::ListenerId>(id));
}

}  // namespace game::round_data
