/*
 * Turns the members of one JSON object into typed C++ fields. Each read takes the same path: Find
 * looks the member up, the overload checks its kind and range, and then either the output is
 * assigned or Fail records a warning. Outputs are written only after the checks pass, so a refused
 * member leaves the caller's value as it was and later reads still go ahead.
 */
#include "sdk/records/record_reader.h"

#include <cmath>
#include <limits>

namespace records {

RecordReader::RecordReader(const JsonValue& object, std::string path)
    : object_(object), path_(std::move(path)) {}

// Folds missing and null into one nullptr, so callers need a single test. The pointer leads into
// object_ and is valid only as long as that object is.
const JsonValue* RecordReader::Find(const char* name) const {
  const auto it = object_.find(name);
  if (it == object_.end() || it->is_null()) return nullptr;
  return &*it;
}

// Returns void so that callers can write `return Fail(...)`. With path "user.games[2]" and name
// "coin" the text begins "user.games[2].coin: expected a number".
void RecordReader::Fail(const char* name, const char* expected) {
  warnings_.push_back(PathOf(name) + ": expected " + expected + "; kept its default");
}

void RecordReader::Field(const char* name, bool& out) {
  const JsonValue* value = Find(name);
  if (value == nullptr) return;
  if (!value->is_boolean()) return Fail(name, "a boolean");
  out = value->get<bool>();
}

void RecordReader::Field(const char* name, int& out) {
  const JsonValue* value = Find(name);
  if (value == nullptr) return;
  constexpr auto kMin = std::numeric_limits<int>::min();
  constexpr auto kMax = std::numeric_limits<int>::max();
  // Signed and unsigned values are read through their own 64-bit types, so the range test comes
  // before any narrowing.
  if (value->is_number_integer() && !value->is_number_unsigned()) {
    const auto n = value->get<std::int64_t>();
    if (n < kMin || n > kMax) return Fail(name, "a 32-bit whole number");
    out = static_cast<int>(n);
  } else if (value->is_number_unsigned()) {
    const auto n = value->get<std::uint64_t>();
    // 2147483647 passes and 2147483648 is refused.
    if (n > static_cast<std::uint64_t>(kMax)) return Fail(name, "a 32-bit whole number");
    out = static_cast<int>(n);
  } else if (value->is_number_float()) {
    // 3.0 is a whole number written the long way; 3.5 is not one.
    const double d = value->get<double>();
    // The range must be tested before the cast, because converting an out-of-range double to int
    // is undefined. The negated form also refuses NaN, which fails both comparisons.
    if (!(d >= kMin && d <= kMax) || std::trunc(d) != d) return Fail(name, "a 32-bit whole number");
    out = static_cast<int>(d);
  } else {
    Fail(name, "a number");
  }
}

void RecordReader::Field(const char* name, float& out) {
  const JsonValue* value = Find(name);
  if (value == nullptr) return;
  if (!value->is_number()) return Fail(name, "a number");
  const double d = value->get<double>();
  // 1e39 is beyond the largest float, about 3.4e38, and is refused; 0.1 is merely rounded to the
  // nearest float.
  if (std::fabs(d) > std::numeric_limits<float>::max()) return Fail(name, "a number within float range");
  out = static_cast<float>(d);
}

void RecordReader::Field(const char* name, double& out) {
  const JsonValue* value = Find(name);
  if (value == nullptr) return;
  if (!value->is_number()) return Fail(name, "a number");
  out = value->get<double>();
}

void RecordReader::Field(const char* name, std::string& out) {
  const JsonValue* value = Find(name);
  if (value == nullptr) return;
  if (!value->is_string()) return Fail(name, "a text");
  out = value->get<std::string>();
}

void RecordReader::Field(const char* name, JsonValue& out) {
  const JsonValue* value = Find(name);
  if (value == nullptr) return;
  // Takes a value of any kind, so this overload never warns; null still leaves the default.
  out = *value;
}

void RecordReader::Money(const char* name, std::string& out) {
  const JsonValue* value = Find(name);
  if (value == nullptr) return;
  if (value->is_string()) {
    out = value->get<std::string>();
  } else if (value->is_number()) {
    // The library writes numbers in their shortest exact form: 12.5 stays "12.5", 100 stays "100".
    out = WriteJsonText(*value);
  } else {
    Fail(name, "an amount (text or number)");
  }
}

}  // namespace records
