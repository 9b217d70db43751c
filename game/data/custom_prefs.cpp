/*
 * Spreads bools and arrays over single preference entries. An array setter writes the length entry
 * and then each element through the matching scalar setter; the getter sizes its vector from that
 * length and reads the elements back under the same names. LengthKey and ElementKey build the
 * names for both directions, so changing either one cuts off arrays already stored.
 */
#include "game/data/custom_prefs.h"

namespace {

// The stored length; a negative one (never written by these helpers) counts as empty.
std::size_t StoredLength(std::string_view key) {
  // A missing length reads 0, so an array that was never stored comes back empty.
  const std::int32_t length = engine::Prefs::GetInt(CustomPrefs::LengthKey(key), 0);
  return length > 0 ? static_cast<std::size_t>(length) : 0;
}

void StoreLength(std::string_view key, std::size_t length) {
  // Lengths are stored as 32-bit ints, so an array must not hold more elements than that can
  // count.
  engine::Prefs::SetInt(CustomPrefs::LengthKey(key), static_cast<std::int32_t>(length));
}

}  // namespace

std::string CustomPrefs::LengthKey(std::string_view key) {
  std::string name(key);
  name += idArrayLenght;
  return name;
}

// Key "a" with index 2 gives "a__customArrays_objectID2".
std::string CustomPrefs::ElementKey(std::string_view key, std::size_t index) {
  std::string name(key);
  name += idArrayObjectID;
  name += std::to_string(index);
  return name;
}

void CustomPrefs::SetBool(std::string_view key, bool value) {
  SetInt(key, value ? 1 : 0);
}

bool CustomPrefs::GetBool(std::string_view key) {
  return GetInt(key) == 1;
}

// The default applies only when the entry is missing: a stored 5 reads false even with a default
// of true.
bool CustomPrefs::GetBool(std::string_view key, bool defaultValue) {
  return GetInt(key, defaultValue ? 1 : 0) == 1;
}

void CustomPrefs::SetBoolArray(std::string_view key, const std::vector<bool>& values) {
  StoreLength(key, values.size());
  for (std::size_t i = 0; i < values.size(); ++i)
    SetBool(ElementKey(key, i), values[i]);
}

std::vector<bool> CustomPrefs::GetBoolArray(std::string_view key) {
  std::vector<bool> values(StoredLength(key));
  for (std::size_t i = 0; i < values.size(); ++i)
    values[i] = GetBool(ElementKey(key, i));
  return values;
}

// Entry names carry no element type, so int, bool, float and string arrays under one key share the
// same entries and replace each other.
void CustomPrefs::SetIntArray(std::string_view key, std::span<const std::int32_t> values) {
  StoreLength(key, values.size());
  for (std::size_t i = 0; i < values.size(); ++i)
    SetInt(ElementKey(key, i), values[i]);
}

std::vector<std::int32_t> CustomPrefs::GetIntArray(std::string_view key) {
  std::vector<std::int32_t> values(StoredLength(key));
  for (std::size_t i = 0; i < values.size(); ++i)
    values[i] = GetInt(ElementKey(key, i));
  return values;
}

void CustomPrefs::SetFloatArray(std::string_view key, std::span<const float> values) {
  StoreLength(key, values.size());
  for (std::size_t i = 0; i < values.size(); ++i)
    SetFloat(ElementKey(key, i), values[i]);
}

std::vector<float> CustomPrefs::GetFloatArray(std::string_view key) {
  std::vector<float> values(StoredLength(key));
  for (std::size_t i = 0; i < values.size(); ++i)
    values[i] = GetFloat(ElementKey(key, i));
  return values;
}

void CustomPrefs::SetStringArray(std::string_view key, std::span<const std::string> values) {
  StoreLength(key, values.size());
  for (std::size_t i = 0; i < values.size(); ++i)
    SetString(ElementKey(key, i), values[i]);
}

std::vector<std::string> CustomPrefs::GetStringArray(std::string_view key) {
  std::vector<std::string> values(StoredLength(key));
  for (std::size_t i = 0; i < values.size(); ++i)
    values[i] = GetString(ElementKey(key, i));
  return values;
}
