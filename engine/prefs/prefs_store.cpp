/*
 * Keeps plain values and sealed secrets in two in-memory maps and notes the names of changed
 * entries in two dirty sets. Getters and setters touch only the maps, and setters and deletes add
 * to the dirty sets once Open has attached a database. Save turns the dirty names into one batch
 * by looking each up again, so a name no longer in its map becomes a row deletion. Tick calls Save
 * on a timer.
 */
#include "engine/prefs/prefs_store.h"

#include <array>
#include <system_error>
#include <utility>

#include "engine/core/log.h"
#include "engine/prefs/key_file.h"
#include "engine/prefs/prefs_database.h"
#include "engine/prefs/protected_keys.h"
#include "engine/prefs/secret_box.h"

namespace engine {

namespace detail {
// Lets the facade drop a store that is being destroyed (prefs.cpp).
void ForgetStore(const PrefsStore* store);
}  // namespace detail

PrefsStore::PrefsStore() : box_(std::make_unique<SecretBox>()) {}

// Saving has to happen in the body, while the maps, the dirty sets and the database still exist;
// the members are destroyed only after it.
PrefsStore::~PrefsStore() {
  if (HasUnsavedChanges()) Save();
  detail::ForgetStore(this);
}

// For example "saves/prefs.db" gives "saves/prefs.key".
std::filesystem::path PrefsStore::KeyFileFor(const std::filesystem::path& file) {
  std::filesystem::path key = file;
  key.replace_extension(".key");
  return key;
}

bool PrefsStore::Open(const std::filesystem::path& file) {
  // This must come before anything is reset: the pending changes belong to the previous file, and
  // their secrets are sealed with the previous box's key.
  if (HasUnsavedChanges()) Save();
  database_.reset();
  values_.clear();
  secrets_.clear();
  dirtyValues_.clear();
  dirtySecrets_.clear();
  clearAll_ = false;
  sinceFlush_ = 0.0;
  file_ = file;

  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);

  std::optional<SecretBox::Key> key = LoadOrCreateKeyFile(KeyFileFor(file));
  // Without a usable key file the box gets a random key. Secrets already in the file then fail the
  // check below and read as absent, while new ones can be opened for as long as this box lives.
  box_ = key ? std::make_unique<SecretBox>(*key) : std::make_unique<SecretBox>();
  if (key) key->fill(0);

  PrefsDatabase::Contents contents;
  database_ = PrefsDatabase::Open(file, contents);
  openFailed_ = database_ == nullptr;
  // When the open failed nothing is tracked, so the dirty sets do not grow for a file that will
  // never be written.
  tracking_ = !openFailed_;
  // Entries go straight into the map, not through Put, so a freshly loaded store has no unsaved
  // changes.
  for (auto& [name, value] : contents.values) {
    if (IsProtectedKey(name)) continue;  // never written by this store; do not surface it
    values_.insert_or_assign(std::move(name), std::move(value));
  }
  for (auto& [name, sealed] : contents.secrets) {
    // The plain text is used only as a test and dropped; the map keeps the sealed blob. A rejected
    // secret is not marked dirty, so skipping it here does not delete its row.
    if (!box_->Unseal(name, sealed)) {
      log::Warning(
          "prefs: the stored secret '{}' cannot be opened with this install's key; treating it as absent",
          name);
      continue;
    }
    secrets_.insert_or_assign(std::move(name), std::move(sealed));
  }
  return !openFailed_;
}

std::span<const std::string_view> PrefsStore::ProtectedKeys() {
  return protected_keys::kAll;
}

bool PrefsStore::IsProtectedKey(std::string_view key) {
  for (std::string_view name : protected_keys::kAll) {
    if (key == name) return true;
  }
  return false;
}

// True means the caller must stop and act as if the entry were absent. The warning carries the
// action and the name, never a value.
bool PrefsStore::RefusesPlain(std::string_view key, std::string_view action) const {
  if (!IsProtectedKey(key)) return false;
  log::Warning("prefs: refusing to {} the protected entry '{}' through the plain accessors", action, key);
  return true;
}

// A key is recorded once however often it changes, so a hundred writes between two flushes make
// one row in the batch. Looking it up first avoids building a string for a key already present.
void PrefsStore::MarkDirty(PrefKeySet& dirty, std::string_view key) {
  if (tracking_ && dirty.find(key) == dirty.end()) dirty.emplace(key);
}

// Type is the variant alternative to store, with references stripped from T. An entry holding
// another type fails the get_if test and is replaced: after SetInt of 5, a SetFloat of 5.0 still
// counts as a change, while a second SetInt of 5 does not.
template <class T>
void PrefsStore::Put(std::string_view key, T&& value) {
  using Type = std::decay_t<T>;
  if (RefusesPlain(key, "store")) return;
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), PrefValue(std::in_place_type<Type>, std::forward<T>(value)));
  } else {
    // Rewriting the same value each frame must not keep the store dirty.
    if (const auto* same = std::get_if<Type>(&it->second); same != nullptr && *same == value) return;
    it->second.template emplace<Type>(std::forward<T>(value));
  }
  MarkDirty(dirtyValues_, key);
}

std::int32_t PrefsStore::GetInt(std::string_view key, std::int32_t fallback) const {
  if (RefusesPlain(key, "read")) return fallback;
  const auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const auto* value = std::get_if<std::int32_t>(&it->second);
  return value != nullptr ? *value : fallback;
}

void PrefsStore::SetInt(std::string_view key, std::int32_t value) {
  Put(key, value);
}

float PrefsStore::GetFloat(std::string_view key, float fallback) const {
  if (RefusesPlain(key, "read")) return fallback;
  const auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  const auto* value = std::get_if<float>(&it->second);
  return value != nullptr ? *value : fallback;
}

void PrefsStore::SetFloat(std::string_view key, float value) {
  Put(key, value);
}

std::string PrefsStore::GetString(std::string_view key, std::string_view fallback) const {
  if (RefusesPlain(key, "read")) return std::string(fallback);
  const auto it = values_.find(key);
  if (it == values_.end()) return std::string(fallback);
  const auto* value = std::get_if<std::string>(&it->second);
  return value != nullptr ? *value : std::string(fallback);
}

void PrefsStore::SetString(std::string_view key, std::string_view value) {
  Put(key, std::string(value));
}

bool PrefsStore::HasKey(std::string_view key) const {
  if (RefusesPlain(key, "look up")) return false;
  return values_.find(key) != values_.end();
}

void PrefsStore::DeleteKey(std::string_view key) {
  if (RefusesPlain(key, "delete")) return;
  const auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  // The name is marked although the entry is gone; that is how Save learns to delete the row.
  MarkDirty(dirtyValues_, key);
}

// The single clear flag replaces all pending names. Entries set afterwards are marked dirty as
// usual and travel in the same batch as the clear, so the clear has to take effect before them.
void PrefsStore::DeleteAll() {
  values_.clear();
  secrets_.clear();
  dirtyValues_.clear();
  dirtySecrets_.clear();
  clearAll_ = tracking_;
}

// Unlike Put, this cannot skip an unchanged value: each seal uses a new nonce, so equal secrets
// give different blobs. Every call therefore marks the entry dirty.
void PrefsStore::SetProtectedString(std::string_view key, std::string_view value) {
  std::string sealed = box_->Seal(key, value);
  auto it = secrets_.find(key);
  if (it == secrets_.end()) {
    secrets_.emplace(std::string(key), std::move(sealed));
  } else {
    it->second = std::move(sealed);
  }
  MarkDirty(dirtySecrets_, key);
}

std::string PrefsStore::GetProtectedString(std::string_view key, std::string_view fallback) const {
  const auto it = secrets_.find(key);
  if (it == secrets_.end()) return std::string(fallback);
  std::optional<std::string> plain = box_->Unseal(key, it->second);
  if (!plain) {
    log::Warning("prefs: the secret '{}' cannot be opened; treating it as absent", key);
    return std::string(fallback);
  }
  return std::move(*plain);
}

bool PrefsStore::HasProtected(std::string_view key) const {
  return secrets_.find(key) != secrets_.end();
}

void PrefsStore::DeleteProtected(std::string_view key) {
  const auto it = secrets_.find(key);
  if (it == secrets_.end()) return;
  secrets_.erase(it);
  MarkDirty(dirtySecrets_, key);
}

bool PrefsStore::Save() {
  // Reset even if the write fails, so Tick waits a full period before retrying instead of trying
  // every frame.
  sinceFlush_ = 0.0;
  if (database_ == nullptr) return !openFailed_;
  if (!HasUnsavedChanges()) return true;

  // The batch holds views and pointers into the dirty sets and maps, so none of them may change
  // until Write returns.
  PrefsDatabase::Batch batch;
  batch.clearAll = clearAll_;
  batch.values.reserve(dirtyValues_.size());
  for (const std::string& key : dirtyValues_) {
    const auto it = values_.find(key);
    batch.values.emplace_back(key, it != values_.end() ? &it->second : nullptr);
  }
  batch.secrets.reserve(dirtySecrets_.size());
  for (const std::string& key : dirtySecrets_) {
    const auto it = secrets_.find(key);
    batch.secrets.emplace_back(key, it != secrets_.end() ? &it->second : nullptr);
  }
  if (!database_->Write(batch)) return false;
  dirtyValues_.clear();
  dirtySecrets_.clear();
  clearAll_ = false;
  return true;
}

// Time also builds up while nothing is unsaved. After ten idle seconds the first change is flushed
// by the next Tick, whereas a change made one second after a flush waits about two more.
void PrefsStore::Tick(double realSeconds) {
  if (realSeconds > 0.0) sinceFlush_ += realSeconds;  // also skips NaN
  if (HasUnsavedChanges() && sinceFlush_ >= kFlushPeriodSeconds) Save();
}

}  // namespace engine
