/*
 * Turns the progress record into JSON and back. Writing goes through the to_json overloads, and
 * the list members call those of their elements. Reading goes through PlayerData::Read, which
 * takes each member separately so that one bad member does not cost the others.
 */
#include "game/data/player_data.h"

namespace {

// A missing or null member leaves `out` untouched; a value that cannot be converted throws the
// library's exception to the caller.
template <class T>
void ReadMember(const JsonValue& json, const char* name, T& out) {
  const auto found = json.find(name);
  if (found == json.end() || found->is_null()) return;
  out = found->template get<T>();
}

// As ReadMember, but a member of the wrong kind keeps `out` as it was and is named in `problems`.
template <class T>
void ReadMemberOrKeep(const JsonValue& json, const char* name, T& out, std::vector<std::string>& problems) {
  try {
    // Reads into a copy, so a throw cannot leave `out` half changed. A list counts as one member:
    // a single booster with a text amount makes the whole BoosterDatas list keep its default.
    T value = out;
    ReadMember(json, name, value);
    out = std::move(value);
  } catch (const JsonValue::exception&) {
    problems.push_back(std::string("PlayerData.") + name + " is of the wrong kind");
  }
}

}  // namespace

PlayerData PlayerData::NewRecord() {
  PlayerData record;
  // CurrentSkinID stays 0, which means the first id in the list, so the list must not start out
  // empty.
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
  // The number is not checked against the enumerators. An unknown type such as 7 is kept and
  // written back as 7.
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

std::optional<PlayerData> PlayerData::Read(const JsonValue& json, std::vector<std::string>& problems) {
  if (!json.is_object()) {
    problems.push_back("PlayerData is not an object");
    return std::nullopt;
  }
  PlayerData data;
  ReadMemberOrKeep(json, "SkinIDs", data.SkinIDs, problems);
  ReadMemberOrKeep(json, "CurrentSkinID", data.CurrentSkinID, problems);
  ReadMemberOrKeep(json, "Exp", data.Exp, problems);
  ReadMemberOrKeep(json, "BoosterDatas", data.BoosterDatas, problems);
  ReadMemberOrKeep(json, "GameConfigs", data.GameConfigs, problems);
  return data;
}

void from_json(const JsonValue& json, PlayerData& data) {
  if (!json.is_object()) throw JsonValue::type_error::create(302, "PlayerData must be an object", &json);
  std::vector<std::string> problems;
  // Read returns nothing only for a non-object, which was ruled out above, so there is a value to
  // take. The problems found are dropped here.
  data = *PlayerData::Read(json, problems);
}
