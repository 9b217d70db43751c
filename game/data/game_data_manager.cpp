/*
 * Owns the player's record and offers the operations that read and change it. DataManager
 * announces a load, Load builds a fresh PlayerData from the stored JSON, and changes are made on
 * that object and handed back through SaveData. Most changes made before the first successful load
 * are also kept as functions and run again on the loaded record. Coins are the exception: they go
 * straight to the backend and do not touch the record.
 */
#include "game/data/game_data_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "game/data/cheat_controller.h"
#include "game/data/data_manager.h"
#include "game/data/game_config_keys.h"
#include "game/data/pref_keys.h"
#include "sdk/api/api_connection.h"
#include "sdk/manager/orvik_sdk_manager.h"
#include "sdk/records/records.h"

namespace {

// Read from the preferences at each call, so a request uses the token stored at that moment.
std::string AccessToken() {
  return engine::Prefs::GetProtectedString(PrefKeys::AccessToken);
}

// The balance text in invariant form ("12.75"), cut toward zero.
std::int32_t CoinsFromText(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // Text that does not start with a number, or gives infinity or NaN, counts as no coins. "12.75"
  // gives 12.
  if (end == text.c_str() || !std::isfinite(value)) return 0;
  return ConfigValue(value).ToInt();
}

}  // namespace

void GameDataManager::OnActivate() {
  loadedListener_ = DataManager::Instance()->OnLoadedData.AddListener([this] { Load(); });
}

void GameDataManager::OnDeactivate() {
  if (DataManager::HasInstance()) DataManager::Instance()->OnLoadedData.RemoveListener(loadedListener_);
  loadedListener_ = 0;
}

// Replaces playerData with a new object, so references and pointers taken earlier from GetSkins or
// GetBoosterData must not be kept across a load.
void GameDataManager::Load() {
  // Set before the replay at the end, because the replayed changes call EnsureLoaded themselves.
  isLoaded = true;
  DataManager& store = *DataManager::Instance();
  const std::optional<JsonValue> stored = store.GetDataJson(ServerDataKeys::PlayerData);
  std::optional<PlayerData> record;
  std::vector<std::string> problems;
  // A stored null is treated like a missing record.
  if (stored && !stored->is_null()) {
    // Read can report problems and still return a record; the game then plays on that record while
    // the stored one is kept.
    record = PlayerData::Read(*stored, problems);
    if (!problems.empty()) {
      std::string why;
      for (const std::string& problem : problems)
        why += (why.empty() ? "" : "; ") + problem;
      // Must come before the SaveData below, which would otherwise offer the fresh local record
      // for sending in place of the unreadable one.
      store.KeepStoredDocument(why);
    }
  }
  if (record) {
    playerData = std::make_shared<PlayerData>(std::move(*record));
  } else {
    // Only a load that found no record makes one for the backend; a record that could not be read
    // gets a local one, and DataManager withholds it from the backend.
    playerData = std::make_shared<PlayerData>(PlayerData::NewRecord());
    SaveData();
  }
  ReplayRemembered();
}

// Changes are kept as operations, not results: 10 EXP earned before the load turns a loaded 200
// into 210. After the first load nothing is remembered, so replayed changes do not queue
// themselves again.
void GameDataManager::RememberUntilLoaded(std::function<void()> change) {
  if (!DataManager::Instance()->HasLoadedOnce()) beforeFirstLoad_.push_back(std::move(change));
}

void GameDataManager::ReplayRemembered() {
  if (beforeFirstLoad_.empty() || !DataManager::Instance()->HasLoadedOnce()) return;
  engine::log::Info("GameData: {} change(s) made before the first load are made again on the loaded record",
                    beforeFirstLoad_.size());
  // The list is emptied before the changes run, so a load triggered by one of them cannot apply
  // the list twice.
  const auto changes = std::move(beforeFirstLoad_);
  beforeFirstLoad_.clear();
  for (const auto& change : changes)
    change();
}

void GameDataManager::SaveData() {
  // Shares the record rather than copying it. While the store already holds this object, the call
  // just marks the data as changed.
  DataManager::Instance()->SaveData(ServerDataKeys::PlayerData, playerData);
}

void GameDataManager::UpdateEXP(std::int32_t amount) {
  EnsureLoaded();
  playerData->Exp += amount;
  RememberUntilLoaded([this, amount] { UpdateEXP(amount); });
  SaveData();
}

std::int32_t GameDataManager::GetEXP() {
  EnsureLoaded();
  return playerData->Exp;
}

void GameDataManager::UpdateGameConfig(std::string_view config_key, ConfigValue value) {
  EnsureLoaded();
  // While cheating, configuration writes are dropped, and GetGameConfigOrStore returns nothing.
  if (CheatController::IsCheating) return;
  auto& configs = playerData->GameConfigs;
  const auto found =
      std::find_if(configs.begin(), configs.end(), [&](const GameConfig& c) { return c.Key == config_key; });
  // Checked before the change is wrapped: a round writes its counts at every pickup, and wrapping
  // one allocates.
  if (!DataManager::Instance()->HasLoadedOnce())
    RememberUntilLoaded([this, key = std::string(config_key), value] { UpdateGameConfig(key, value); });
  // The remembered function took its own copy of the value above, since the value is moved away
  // here.
  if (found == configs.end()) {
    configs.emplace_back(std::string(config_key), std::move(value));
  } else {
    found->Value = std::move(value);
  }
  SaveData();
}

// Returns a copy, so changing it does not alter the record.
std::optional<GameConfig> GameDataManager::GetGameConfigOrStore(std::string_view config_key,
                                                                ConfigValue fallback) {
  EnsureLoaded();
  if (CheatController::IsCheating) return std::nullopt;
  auto& configs = playerData->GameConfigs;
  for (const GameConfig& config : configs) {
    if (config.Key == config_key) return config;
  }
  // A default is not remembered for replay, so one created before the first load cannot overwrite
  // the player's loaded value.
  configs.emplace_back(std::string(config_key), fallback);
  SaveData();
  return GameConfig(std::string(config_key), std::move(fallback));
}

void GameDataManager::GetCoin(std::function<void(std::int32_t)> callback) {
  OrvikSDK::ApiConnection::GetMe<UserResponse>(AccessToken(),
                                               [callback = std::move(callback)](UserResponse answer) {
                                                 // On failure the callback is not called, so a caller
                                                 // must not wait for it.
                                                 if (!answer.success || !answer.user) {
                                                   engine::log::Info("{}", answer.message);
                                                   return;
                                                 }
                                                 if (callback) callback(CoinsFromText(answer.user->coin));
                                               });
}

void GameDataManager::UpdateCoin(std::int32_t amount) {
  JoinGame join;
  join.coin = static_cast<float>(amount);
  join.config = JsonValue::object();
  OrvikSDK::ApiConnection::JoinGame<Response<JoinGame>>(
      join, OrvikSDK::OrvikSDKManager::orvikSDKSettings().GameSlug, AccessToken(),
      [](const Response<JoinGame>&) {
        // The answer may arrive after the world has been torn down, when there is nobody left to
        // notify.
        if (engine::World::CurrentOrNull() == nullptr) return;
        OrvikSDK::OrvikSDKManager::Instance()->UpdateData.Invoke();
      });
}

// The pointer leads into the booster list and becomes invalid when the list grows or a load
// replaces the record.
BoosterData* GameDataManager::FindBooster(BoosterTypes type) {
  for (BoosterData& booster : playerData->BoosterDatas) {
    if (booster.BoosterType == type) return &booster;
  }
  return nullptr;
}

bool GameDataManager::UpdateBoosterData(BoosterTypes type, std::int32_t amount) {
  EnsureLoaded();
  if (BoosterData* booster = FindBooster(type)) {
    // Taking 3 from 2 is refused and leaves the amount unchanged, and a refused change is neither
    // remembered nor saved.
    if (booster->BoosterAmount + amount < 0) return false;
    booster->BoosterAmount += amount;
    engine::log::Info("Booster {} amount {}", static_cast<int>(type), booster->BoosterAmount);
  } else {
    if (amount < 0) return false;
    playerData->BoosterDatas.push_back({type, amount});
  }
  RememberUntilLoaded([this, type, amount] { UpdateBoosterData(type, amount); });
  SaveData();
  return true;
}

// A missing booster is created with the default amount and then looked up again. A negative
// default is refused by UpdateBoosterData, so the result is null in that case.
BoosterData* GameDataManager::GetBoosterData(BoosterTypes type, std::int32_t defaultValue) {
  EnsureLoaded();
  if (FindBooster(type) == nullptr) UpdateBoosterData(type, defaultValue);
  return FindBooster(type);
}

void GameDataManager::AddSkin(std::int32_t skin_id) {
  EnsureLoaded();
  auto& skins = playerData->SkinIDs;
  // A skin already owned is neither added twice nor selected again.
  if (std::find(skins.begin(), skins.end(), skin_id) != skins.end()) return;
  skins.push_back(skin_id);
  // Sorting puts the lowest id first, which GetCurrentSkinID uses as its fallback.
  std::sort(skins.begin(), skins.end());
  // Remembered before UpdateSkin remembers the selection, so the replay adds the skin first and
  // the ownership check then passes.
  RememberUntilLoaded([this, skin_id] { AddSkin(skin_id); });
  UpdateSkin(skin_id);
  engine::log::Info("AddSkin {}", skin_id);
  SaveData();
}

void GameDataManager::RemoveSkin(std::int32_t skin_id) {
  EnsureLoaded();
  auto& skins = playerData->SkinIDs;
  const auto found = std::find(skins.begin(), skins.end(), skin_id);
  if (found == skins.end()) return;
  skins.erase(found);
  RememberUntilLoaded([this, skin_id] { RemoveSkin(skin_id); });
  SaveData();
}

// Hands out the live list; changes made through it do not mark the data as changed.
std::vector<std::int32_t>& GameDataManager::GetSkins() {
  EnsureLoaded();
  return playerData->SkinIDs;
}

void GameDataManager::UpdateSkin(std::int32_t skin_id) {
  EnsureLoaded();
  const auto& skins = playerData->SkinIDs;
  // Ownership is required for ids below 5; an id of 5 or more is selected without being in the
  // list.
  if (std::find(skins.begin(), skins.end(), skin_id) == skins.end() && skin_id < 5) {
    engine::log::Info("You have not the skin!");
    return;
  }
  playerData->CurrentSkinID = skin_id;
  RememberUntilLoaded([this, skin_id] { UpdateSkin(skin_id); });
  SaveData();
}

std::int32_t GameDataManager::GetCurrentSkinID() {
  EnsureLoaded();
  // Zero means no skin was selected. With skins 1 and 3 owned the result is then 1, and with none
  // owned it is 0.
  if (playerData->CurrentSkinID != 0) return playerData->CurrentSkinID;
  return playerData->SkinIDs.empty() ? 0 : playerData->SkinIDs.front();
}
