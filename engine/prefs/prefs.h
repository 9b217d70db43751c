// The preferences API the game calls, shaped like a platform's: static functions that forward to
// the current PrefsStore. The app installs its file-backed store with Use(); until then (and in
// tests and tools that install none) an in-memory store answers, so a call never fails.
// Each call is a hash-table lookup; nothing reads the disk.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/prefs/prefs_store.h"

namespace engine {

class Prefs {
 public:
  // Makes `store` the current store (not owned; a destroyed store un-installs itself).
  // nullptr goes back to the built-in in-memory store.
  static void Use(PrefsStore* store);
  static PrefsStore& Current();

  static std::int32_t GetInt(std::string_view key) { return Current().GetInt(key); }
  static std::int32_t GetInt(std::string_view key, std::int32_t fallback) {
    return Current().GetInt(key, fallback);
  }
  static void SetInt(std::string_view key, std::int32_t value) { Current().SetInt(key, value); }

  static float GetFloat(std::string_view key) { return Current().GetFloat(key); }
  static float GetFloat(std::string_view key, float fallback) { return Current().GetFloat(key, fallback); }
  static void SetFloat(std::string_view key, float value) { Current().SetFloat(key, value); }

  static std::string GetString(std::string_view key) { return Current().GetString(key); }
  static std::string GetString(std::string_view key, std::string_view fallback) {
    return Current().GetString(key, fallback);
  }
  static void SetString(std::string_view key, std::string_view value) { Current().SetString(key, value); }

  static bool HasKey(std::string_view key) { return Current().HasKey(key); }
  static void DeleteKey(std::string_view key) { Current().DeleteKey(key); }
  static void DeleteAll() { Current().DeleteAll(); }
  static bool Save() { return Current().Save(); }

  static void SetProtectedString(std::string_view key, std::string_view value) {
    Current().SetProtectedString(key, value);
  }
  static std::string GetProtectedString(std::string_view key) { return Current().GetProtectedString(key); }
  static std::string GetProtectedString(std::string_view key, std::string_view fallback) {
    return Current().GetProtectedString(key, fallback);
  }
  static bool HasProtected(std::string_view key) { return Current().HasProtected(key); }
  static void DeleteProtected(std::string_view key) { Current().DeleteProtected(key); }
};

}  // namespace engine
