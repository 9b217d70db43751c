// The preferences store: device-local strings, 32-bit ints and 32-bit floats by key, plus a
// protected form for secrets.
//
// Reads and writes go to an in-memory table; nothing touches the disk until a flush. A flush
// happens on Save(), from Tick() once a few seconds of real time have passed with unsaved
// changes, and from the destructor. Each flush is one SQLite transaction, so a crash or a kill
// at any moment leaves the file with every earlier flush and none of the interrupted one.
//
// Each key holds one value of one type. Setting a key with another type replaces the old value;
// reading a key as a type it does not hold gives the caller's default, exactly as if it were
// missing (and logs nothing: the game checks its own keys' types).
//
// Secrets: the names in ProtectedKeys() (protected_keys.h) are refused by the
// plain accessors with a warning and are only reachable through the *Protected* accessors, which
// keep values sealed with a per-install key (see key_file.h) both in memory and on disk. Secret
// names are a namespace of their own: a plain entry and a secret may share a name. No value of
// a secret is ever written to the log.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/prefs/prefs_value.h"

namespace engine {

class PrefsDatabase;
class SecretBox;

class PrefsStore {
 public:
  // Seconds of real time that unsaved changes may wait before Tick() flushes them.
  static constexpr double kFlushPeriodSeconds = 3.0;

  // An empty store kept in memory only, until Open().
  PrefsStore();
  // Flushes unsaved changes.
  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  // Backs the store with the SQLite file `file` (created with its folder when missing) and the
  // key file KeyFileFor(file). Replaces whatever the store held before with the file's entries
  // (after flushing them to the previous file, if any). A damaged file is set aside and a fresh
  // one started (see prefs_database.h). False when the file cannot be used at all: the store
  // then keeps working in memory and Save() reports false.
  bool Open(const std::filesystem::path& file);
  // The file Open() was given, empty for a memory-only store.
  const std::filesystem::path& File() const { return file_; }
  // "<folder>/<name without extension>.key" beside the store file.
  static std::filesystem::path KeyFileFor(const std::filesystem::path& file);

  std::int32_t GetInt(std::string_view key) const { return GetInt(key, 0); }
  std::int32_t GetInt(std::string_view key, std::int32_t fallback) const;
  void SetInt(std::string_view key, std::int32_t value);

  float GetFloat(std::string_view key) const { return GetFloat(key, 0.0f); }
  float GetFloat(std::string_view key, float fallback) const;
  void SetFloat(std::string_view key, float value);

  std::string GetString(std::string_view key) const { return GetString(key, {}); }
  std::string GetString(std::string_view key, std::string_view fallback) const;
  void SetString(std::string_view key, std::string_view value);

  // Plain entries only; a protected name always reads as absent here.
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  // Removes every entry, secrets included: after it the device holds nothing of this store.
  void DeleteAll();

  void SetProtectedString(std::string_view key, std::string_view value);
  std::string GetProtectedString(std::string_view key) const { return GetProtectedString(key, {}); }
  std::string GetProtectedString(std::string_view key, std::string_view fallback) const;
  bool HasProtected(std::string_view key) const;
  void DeleteProtected(std::string_view key);

  // Names that only the protected accessors may use.
  static std::span<const std::string_view> ProtectedKeys();
  static bool IsProtectedKey(std::string_view key);

  // Flushes unsaved changes now. True when everything set so far is on disk (always true for a
  // store that was never opened on a file), false when the write failed (logged; the changes
  // stay pending and the next Save or Tick tries again).
  bool Save();
  // Called every frame with the real seconds since the previous frame; flushes when there are
  // unsaved changes and kFlushPeriodSeconds have passed since the last flush.
  void Tick(double realSeconds);
  bool HasUnsavedChanges() const { return clearAll_ || !dirtyValues_.empty() || !dirtySecrets_.empty(); }

 private:
  template <class T>
  void Put(std::string_view key, T&& value);
  bool RefusesPlain(std::string_view key, std::string_view action) const;
  void MarkDirty(PrefKeySet& dirty, std::string_view key);

  PrefMap<PrefValue> values_;
  PrefMap<std::string> secrets_;  // sealed blobs, never plain text
  PrefKeySet dirtyValues_;
  PrefKeySet dirtySecrets_;
  bool clearAll_ = false;
  bool tracking_ = false;    // changes are tracked only for a store with a file
  bool openFailed_ = false;  // Open() was asked for a file it could not use
  double sinceFlush_ = 0.0;
  std::filesystem::path file_;
  std::unique_ptr<PrefsDatabase> database_;
  std::unique_ptr<SecretBox> box_;
};

}  // namespace engine
