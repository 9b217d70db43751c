// The game's server-side data: a dictionary from names to values, kept on the backend as one JSON
// document {"Collection":{...}} in the player's entry for this game.
//
// A value handed to UpdateData is kept as the object itself (shared), not a copy, and turned into
// JSON only when the document is written, so a change costs nothing until the next save. GetData
// always returns a deep copy made through JSON text.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sdk/records/json.h"
#include "sdk/records/json_text.h"

// One stored value: either JSON as it came from the backend, or a live object of the game.
class StoredValue {
 public:
  StoredValue() = default;  // nothing (JSON null)
  explicit StoredValue(JsonValue json) : json_(std::move(json)) {}
  template <class T>
  explicit StoredValue(std::shared_ptr<T> object)
      : object_(object), write_([object] { return object ? JsonValue(*object) : JsonValue(nullptr); }) {}

  JsonValue ToJson() const { return write_ ? write_() : json_; }
  // The object kept (not a copy), or nullptr for a JSON value.
  const void* Object() const { return object_.get(); }

 private:
  JsonValue json_;
  std::shared_ptr<const void> object_;
  std::function<JsonValue()> write_;
};

// A data store: read a copy by key, store a value by key, and name its own kind.
class IData {
 public:
  virtual ~IData() = default;

  template <class T>
  std::optional<T> GetData(std::string_view Key) {
    const std::optional<std::string> text = GetDataText(Key);
    if (!text) return std::nullopt;
    return Json::ConvertFromJson<T>(*text);
  }
  template <class T>
  void UpdateData(std::string_view Key, std::shared_ptr<T> Value) {
    // The same object already kept under this name is written as it is at the next save: storing
    // it again would only make a new writer (a heap allocation at every change of a round).
    if (Value && HeldObject(Key) == Value.get()) return;
    Store(Key, StoredValue(std::move(Value)));
  }
  virtual std::string_view GetDataType() const = 0;

  // The JSON text of the value under `key`; nothing when the key is absent (which adds it, null).
  virtual std::optional<std::string> GetDataText(std::string_view key) = 0;
  virtual void Store(std::string_view key, StoredValue value) = 0;
  // The object kept under `key`, or nullptr (absent, or kept as a JSON value).
  virtual const void* HeldObject(std::string_view key) const = 0;
  // The whole store as its stored document.
  virtual JsonValue ToJson() const = 0;
};

class GameData final : public IData {
 public:
  // Names in the order they were first stored (the order they are written in).
  std::vector<std::pair<std::string, StoredValue>> Collection;

  std::string_view GetDataType() const override { return "GameData"; }
  std::optional<std::string> GetDataText(std::string_view key) override;
  void Store(std::string_view key, StoredValue value) override;
  const void* HeldObject(std::string_view key) const override;
  JsonValue ToJson() const override;

  // A document read back from the backend: {"Collection":{...}}. Nothing for text that is not
  // such a document (an object without "Collection" reads as an empty store; null reads as nothing).
  static std::optional<GameData> FromJson(const JsonValue& document, std::string* error = nullptr);

 private:
  StoredValue* Find(std::string_view key);
};
