// The value of one game-configuration entry. The game writes ints, booleans and texts; after a
// trip through the backend an int comes back as a 64-bit JSON integer and a missing value as null,
// so every reader converts through ToInt / ToBool / ToText instead of asking for the stored kind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "sdk/records/json_text.h"

class ConfigValue {
 public:
  using Storage = std::variant<std::monostate, bool, std::int64_t, double, std::string>;

  ConfigValue() = default;
  ConfigValue(std::nullptr_t) {}                                       // NOLINT: nothing
  ConfigValue(bool value) : value_(value) {}                           // NOLINT
  ConfigValue(int value) : value_(std::int64_t{value}) {}              // NOLINT
  ConfigValue(std::int64_t value) : value_(value) {}                   // NOLINT
  ConfigValue(double value) : value_(value) {}                         // NOLINT
  ConfigValue(std::string value) : value_(std::move(value)) {}         // NOLINT
  ConfigValue(std::string_view value) : value_(std::string(value)) {}  // NOLINT
  ConfigValue(const char* value) : value_(std::string(value)) {}       // NOLINT: never a bool

  bool IsNull() const { return std::holds_alternative<std::monostate>(value_); }
  const Storage& Raw() const { return value_; }

  // Nothing reads 0; a text is read as decimal digits (0 when it is not a number); a fraction is
  // cut toward zero; values beyond 32 bits are clamped.
  std::int32_t ToInt() const;
  // Nothing reads false; a number is true when it is not 0; a text is true for "true"/"True"/"1".
  bool ToBool() const;
  // Nothing reads ""; numbers in decimal; booleans as "true"/"false".
  std::string ToText() const;

  JsonValue ToJson() const;
  // Objects and lists are not configuration values and read as nothing.
  static ConfigValue FromJson(const JsonValue& json);

  bool operator==(const ConfigValue&) const = default;

 private:
  Storage value_;
};
