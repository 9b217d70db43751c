// The player's progress record as it is stored on the backend under "PlayerData": members in
// declaration order, which is also the order of the stored JSON members; enumerations as integers.
//
//   {"SkinIDs":[0,3],"CurrentSkinID":3,"Exp":140,"BoosterDatas":[{"BoosterType":0,"BoosterAmount":2}],
//    "GameConfigs":[{"Key":"HighScore","Value":812},{"Key":"NextLiveTime","Value":null}]}
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/data/config_value.h"
#include "sdk/records/json_text.h"

enum class BoosterTypes : std::int32_t { Clone = 0, Destroy = 1 };

struct BoosterData {
  BoosterTypes BoosterType = BoosterTypes::Clone;
  std::int32_t BoosterAmount = 0;

  bool operator==(const BoosterData&) const = default;
};

struct GameConfig {
  std::string Key;  // compared exactly, case included
  ConfigValue Value;

  GameConfig() = default;
  GameConfig(std::string key, ConfigValue value) : Key(std::move(key)), Value(std::move(value)) {}

  std::int32_t ToInt() const { return Value.ToInt(); }
  bool ToBool() const { return Value.ToBool(); }
  std::string ToText() const { return Value.ToText(); }

  bool operator==(const GameConfig&) const = default;
};

struct PlayerData {
  std::vector<std::int32_t> SkinIDs;  // ascending, kept so by AddSkin
  std::int32_t CurrentSkinID = 0;     // 0: the first id in SkinIDs
  std::int32_t Exp = 0;
  std::vector<BoosterData> BoosterDatas;  // at most one per type
  std::vector<GameConfig> GameConfigs;    // at most one per key

  // What a player without a stored record starts with: the first skin owned, nothing else.
  static PlayerData NewRecord();
  // Reads a stored record. Nothing when `json` is not an object; a member of the wrong kind keeps
  // its default and is named in `problems`, and the other members are read.
  static std::optional<PlayerData> Read(const JsonValue& json, std::vector<std::string>& problems);

  bool operator==(const PlayerData&) const = default;
};

// JSON mapping (found by the JSON library by argument lookup). Reading ignores unknown members and
// leaves missing ones at their defaults; a record that is not an object throws the library's type
// error, and a member of a wrong kind keeps its default (PlayerData::Read names it).
void to_json(JsonValue& json, const BoosterData& booster);
void from_json(const JsonValue& json, BoosterData& booster);
void to_json(JsonValue& json, const GameConfig& config);
void from_json(const JsonValue& json, GameConfig& config);
void to_json(JsonValue& json, const PlayerData& data);
void from_json(const JsonValue& json, PlayerData& data);
