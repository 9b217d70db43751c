// The player's progress record (PlayerData): skins, Exp, boosters and the game-configuration
// entries. It lives in the server-backed game data under "PlayerData"; every change is written
// there at once and reaches the backend with the next save tick. Also the two backend coin
// operations that do not touch the record. Reached through Instance(); survives scene changes.
//
// Operations marked (L) load the record first if it has never been loaded. Every background
// refresh replaces the record with a fresh copy, so callers re-read through the manager instead of
// keeping entries (pointers from GetBoosterData / GetSkins end with the record they came from).
//
// Changes made before the backend's record has first arrived are remembered and made again on the
// record that arrives, so they add to the player's progress instead of being lost with the
// placeholder record. A stored record that cannot be read whole is never saved over (see
// DataManager): the session plays on what could be read.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "game/common/singleton.h"
#include "game/data/config_value.h"
#include "game/data/player_data.h"

class GameDataManager : public Singleton<GameDataManager> {
 public:
  bool isLoaded = false;
  std::shared_ptr<PlayerData> playerData;  // the current record, shared with the game data

  void Load();
  void SaveData();

  void UpdateEXP(std::int32_t amount);  // (L)
  std::int32_t GetEXP();                // (L)

  // (L) Dropped while the cheat flag is set.
  void UpdateGameConfig(std::string_view config_key, ConfigValue value);
  // (L) The entry under `config_key`; when there is none, `default_value` (or the zero value of T:
  // 0, false, nothing for text) is stored and returned. Nothing while the cheat flag is set.
  // T is std::int32_t (int), bool or std::string.
  template <class T>
  std::optional<GameConfig> GetGameConfig(std::string_view config_key,
                                          std::optional<T> default_value = std::nullopt);
  std::optional<GameConfig> GetGameConfig(std::string_view config_key) {
    return GetGameConfig<std::string>(config_key);
  }

  // Calls back with the backend coin balance (cut toward zero); a failed request is only logged.
  void GetCoin(std::function<void(std::int32_t)> callback);
  // Books `amount` backend coins; raises the SDK's UpdateData event when the answer arrives.
  void UpdateCoin(std::int32_t amount);

  // (L) False, changing nothing, when the amount would become negative.
  bool UpdateBoosterData(BoosterTypes type, std::int32_t amount);
  // (L) The live entry; created with `defaultValue` when absent and not negative; else nullptr.
  BoosterData* GetBoosterData(BoosterTypes type, std::int32_t defaultValue);

  void AddSkin(std::int32_t skin_id);     // (L)
  void RemoveSkin(std::int32_t skin_id);  // (L)
  std::vector<std::int32_t>& GetSkins();  // (L) the live list
  void UpdateSkin(std::int32_t skin_id);  // (L)
  std::int32_t GetCurrentSkinID();        // (L)

  void OnActivate() override;
  void OnDeactivate() override;

 private:
  void EnsureLoaded() {
    if (!isLoaded) Load();
  }
  std::optional<GameConfig> GetGameConfigOrStore(std::string_view config_key, ConfigValue fallback);
  BoosterData* FindBooster(BoosterTypes type);
  // Keeps `change` to be made again on the backend's record when that has not arrived yet.
  void RememberUntilLoaded(std::function<void()> change);
  void ReplayRemembered();

  engine::Event<>::ListenerId loadedListener_ = 0;
  std::vector<std::function<void()>> beforeFirstLoad_;
};

template <class T>
std::optional<GameConfig> GameDataManager::GetGameConfig(std::string_view config_key,
                                                         std::optional<T> default_value) {
  if (default_value) return GetGameConfigOrStore(config_key, ConfigValue(*default_value));
  if constexpr (std::is_same_v<T, bool>) {
    return GetGameConfigOrStore(config_key, ConfigValue(false));
  } else if constexpr (std::is_integral_v<T>) {
    return GetGameConfigOrStore(config_key, ConfigValue(0));
  } else {
    return GetGameConfigOrStore(config_key, ConfigValue());
  }
}
