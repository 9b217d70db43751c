// The game's two-operation wrapper over the JSON library, used for its data documents.
#pragma once

#include "sdk/records/record_text.h"

#include <optional>
#include <string>
#include <string_view>

class Json {
 public:
  Json() = delete;

  // Compact JSON text of a record (members under their names, in declaration order, an absent
  // object as null) or of any value the JSON library can write (JsonValue, maps, lists, numbers).
  template <class T>
  static std::string ConvertToJson(const T& value) {
    if constexpr (records::Record<T>) {
      return records::RecordText(value);
    } else {
      return records::WriteJsonText(JsonValue(value));
    }
  }

  // Parses `text` as a T. Nothing for a JSON null (error left empty) and nothing for text that is
  // not JSON or not a T (error says why, when asked for).
  template <class T>
  static std::optional<T> ConvertFromJson(std::string_view text, std::string* error = nullptr) {
    std::string reason;
    JsonValue tree;
    std::optional<T> result;
    if (!records::ParseJsonText(text, tree, reason)) {
      // fall through with the reason
    } else if (tree.is_null()) {
      // a null is no value, and not an error
    } else if constexpr (records::Record<T>) {
      T record{};
      if (records::ReadRecord(tree, record, reason)) result = std::move(record);
    } else {
      try {
        result = tree.template get<T>();
      } catch (const JsonValue::exception&) {
        reason = "invalid conversion";
      }
    }
    if (error != nullptr) *error = reason;
    return result;
  }
};
