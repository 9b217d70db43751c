#include "game/data/player_data.h"

namespace {

template <class T>
void ReadMember(const JsonValue& json, const char* name, T& out) {
  const auto found = json.find(name);
  if (found == json.end() || found->is_null()) return;
  out = found->template get<T>();
}

}  // namespace

PlayerData PlayerData::NewRecord() {
  PlayerData record;
  record.SkinIDs.push_back(0);
  return record;
}

void to_json(JsonValue& json, const BoosterData& booster) {
  json = JsonValue::object();
  json["BoosterType"] = static_cast<std::int32_t>(booster.BoosterType);
  json["BoosterAmount"] = booster.BoosterAmount;
}

void from_json(const JsonValue& json, BoosterData& booster) {
  std::int32_t type = 0;
  ReadMember(json, "BoosterType", type);
  booster.BoosterType = static_cast<BoosterTypes>(type);
  ReadMember(json, "BoosterAmount", booster.BoosterAmount);
}

void to_json(JsonValue& json, const GameConfig& config) {
  json = JsonValue::object();
  json["Key"] = config.Key;
  json["Value"] = config.Value.ToJson();
}

void from_json(const JsonValue& json, GameConfig& config) {
  ReadMember(json, "Key", config.Key);
  const auto value = json.find("Value");
  config.Value = value == json.end() ? ConfigValue() : ConfigValue::FromJson(*value);
}

void to_json(JsonValue& json, const PlayerData& data) {
  json = JsonValue::object();
  json["SkinIDs"] = data.SkinIDs;
  json["CurrentSkinID"] = data.CurrentSkinID;
  json["Exp"] = data.Exp;
  json["BoosterDatas"] = data.BoosterDatas;
  json["GameConfigs"] = data.GameConfigs;
}

void from_json(const JsonValue& json, PlayerData& data) {
  if (!json.is_object()) throw JsonValue::type_error::create(302, "PlayerData must be an object", &json);
  ReadMember(json, "SkinIDs", data.SkinIDs);
  ReadMember(json, "CurrentSkinID", data.CurrentSkinID);
  ReadMember(json, "Exp", data.Exp);
  ReadMember(json, "BoosterDatas", data.BoosterDatas);
  ReadMember(json, "GameConfigs", data.GameConfigs);
}
