/*
 * Converts a configuration value between its stored kind and int, bool, text or JSON. Each To
 * method passes the variant to std::visit with a local visitor that has one overload per stored
 * kind, while FromJson goes the other way and picks the kind from the JSON type. ToInt sends its
 * numbers through two helpers that keep them within 32 bits.
 */
#include "game/data/config_value.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Saturates instead of wrapping: 3000000000 becomes 2147483647, not a negative number.
std::int32_t Clamp32(std::int64_t value) {
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

// The range checks must come before the cast, since casting a double that does not fit the int is
// undefined. NaN and the infinities read 0, while large finite values clamp; -2.7 gives -2.
std::int32_t Truncate(double value) {
  if (!std::isfinite(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

}  // namespace

std::int32_t ConfigValue::ToInt() const {
  struct Visitor {
    std::int32_t operator()(std::monostate) const { return 0; }
    std::int32_t operator()(bool b) const { return b ? 1 : 0; }
    std::int32_t operator()(std::int64_t i) const { return Clamp32(i); }
    std::int32_t operator()(double d) const { return Truncate(d); }
    std::int32_t operator()(const std::string& s) const {
      std::string_view text = s;
      while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
      // std::from_chars accepts neither leading spaces nor a plus sign, so both are removed first:
      // " +12" reads 12.
      if (!text.empty() && text.front() == '+') text.remove_prefix(1);
      std::int64_t parsed = 0;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
      // Digits too long for 64 bits count as an error and read 0, whereas 3000000000 parses and is
      // clamped. Text after the digits is ignored, so "12.9" reads 12.
      if (ec != std::errc() || end == text.data()) return 0;
      return Clamp32(parsed);
    }
  };
  return std::visit(Visitor{}, value_);
}

bool ConfigValue::ToBool() const {
  struct Visitor {
    bool operator()(std::monostate) const { return false; }
    bool operator()(bool b) const { return b; }
    bool operator()(std::int64_t i) const { return i != 0; }
    bool operator()(double d) const { return d != 0; }
    // The match is exact: "TRUE" and "2" read false, although the number 2 reads true.
    bool operator()(const std::string& s) const { return s == "true" || s == "True" || s == "1"; }
  };
  return std::visit(Visitor{}, value_);
}

std::string ConfigValue::ToText() const {
  struct Visitor {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(std::int64_t i) const { return std::to_string(i); }
    // Uses the JSON writer, so the text spells a fraction as the JSON output does.
    std::string operator()(double d) const { return JsonValue(d).dump(); }
    std::string operator()(const std::string& s) const { return s; }
  };
  return std::visit(Visitor{}, value_);
}

JsonValue ConfigValue::ToJson() const {
  struct Visitor {
    JsonValue operator()(std::monostate) const { return nullptr; }
    JsonValue operator()(bool b) const { return b; }
    JsonValue operator()(std::int64_t i) const { return i; }
    JsonValue operator()(double d) const { return d; }
    JsonValue operator()(const std::string& s) const { return s; }
  };
  return std::visit(Visitor{}, value_);
}

ConfigValue ConfigValue::FromJson(const JsonValue& json) {
  switch (json.type()) {
    case JsonValue::value_t::boolean:
      return json.get<bool>();
    case JsonValue::value_t::number_integer:
      return json.get<std::int64_t>();
    case JsonValue::value_t::number_unsigned: {
      // Above the signed 64-bit maximum a cast would turn negative; a double keeps the magnitude,
      // though not every digit, and ToInt then clamps it.
      const auto u = json.get<std::uint64_t>();
      return u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                 ? ConfigValue(static_cast<double>(u))
                 : ConfigValue(static_cast<std::int64_t>(u));
    }
    case JsonValue::value_t::number_float:
      return json.get<double>();
    case JsonValue::value_t::string:
      return json.get<std::string>();
    default:
      return {};
  }
}
