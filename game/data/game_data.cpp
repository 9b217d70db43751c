/*
 * Holds named values in a list searched from the front and converts the whole list to and from its
 * JSON document. Live objects are turned into JSON at the moment of reading or writing, so the
 * result shows their state at that time.
 */
#include "game/data/game_data.h"

#include "sdk/records/json_text.h"

StoredValue* GameData::Find(std::string_view key) {
  for (auto& [name, value] : Collection) {
    if (name == key) return &value;
  }
  return nullptr;
}

std::optional<std::string> GameData::GetDataText(std::string_view key) {
  if (StoredValue* value = Find(key)) return records::WriteJsonText(value->ToJson());
  // Reading adds the missing name, so a second read of it returns the text "null" instead of
  // nothing.
  Collection.emplace_back(std::string(key), StoredValue());
  return std::nullopt;
}

void GameData::Store(std::string_view key, StoredValue value) {
  // Replacing in place keeps the name's position in the written document.
  if (StoredValue* existing = Find(key)) {
    *existing = std::move(value);
    return;
  }
  Collection.emplace_back(std::string(key), std::move(value));
}

// The address serves UpdateData as an identity test.
const void* GameData::HeldObject(std::string_view key) const {
  for (const auto& [name, value] : Collection) {
    if (name == key) return value.Object();
  }
  return nullptr;
}

JsonValue GameData::ToJson() const {
  JsonValue collection = JsonValue::object();
  for (const auto& [name, value] : Collection)
    collection[name] = value.ToJson();
  JsonValue document = JsonValue::object();
  document["Collection"] = std::move(collection);
  return document;
}

std::optional<GameData> GameData::FromJson(const JsonValue& document, std::string* error) {
  auto fail = [error](const char* why) -> std::optional<GameData> {
    if (error != nullptr) *error = why;
    return std::nullopt;
  };
  // The empty reason sets a null document apart from the malformed ones below.
  if (document.is_null()) return fail("");
  if (!document.is_object()) return fail("the document is not an object");
  GameData data;
  const auto collection = document.find("Collection");
  if (collection == document.end() || collection->is_null()) return data;
  if (!collection->is_object()) return fail("Collection is not an object");
  // Refused as a whole, so a partly cut tree does not become the store.
  if (records::ContainsCutValue(*collection)) return fail("it is nested too deep to read");
  for (const auto& [name, value] : collection->items())
    data.Collection.emplace_back(name, StoredValue(value));
  return data;
}
