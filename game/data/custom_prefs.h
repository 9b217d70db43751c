// Booleans and arrays on top of the preferences store.
//
// A bool is the int 1 (true) or 0 (false); reading treats only 1 as true. An array of N elements
// under key K is N + 1 entries: the int N under K + idArrayLenght, and element i under
// K + idArrayObjectID + i in decimal. Writing a shorter array leaves the old tail entries in place;
// they are never read because reading stops at the stored length.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/prefs.h"

class CustomPrefs : public engine::Prefs {
 public:
  // The stored key names depend on these exact texts (single underscore before the length
  // suffix, double before the element suffix).
  static constexpr std::string_view idArrayLenght = "_customArrays_Length";
  static constexpr std::string_view idArrayObjectID = "__customArrays_objectID";

  static void SetBool(std::string_view key, bool value);
  // Missing reads as false.
  static bool GetBool(std::string_view key);
  static bool GetBool(std::string_view key, bool defaultValue);

  static void SetBoolArray(std::string_view key, const std::vector<bool>& values);
  static std::vector<bool> GetBoolArray(std::string_view key);
  static void SetIntArray(std::string_view key, std::span<const std::int32_t> values);
  static std::vector<std::int32_t> GetIntArray(std::string_view key);
  static void SetFloatArray(std::string_view key, std::span<const float> values);
  static std::vector<float> GetFloatArray(std::string_view key);

  // Unlike the other arrays these two are called on an instance.
  void SetStringArray(std::string_view key, std::span<const std::string> values);
  std::vector<std::string> GetStringArray(std::string_view key);

  // The entry names an array is stored under.
  static std::string LengthKey(std::string_view key);
  static std::string ElementKey(std::string_view key, std::size_t index);
};
