/*
 * Keeps service-wide values as text rows of one key/value table and converts them to typed values
 * on the way out. The typed methods go through Get and Set, which run a statement on the shared
 * connection at each call and cache no value.
 */
#include "services/backend/storage/settings_store.h"

#include <algorithm>
#include <charconv>

namespace backend::storage {

std::optional<std::string> SettingsStore::Get(std::string_view key) {
  auto statement = db_.Prepare("SELECT value FROM settings WHERE key = ?");
  statement.Bind(1, key);
  if (!statement.Step()) return std::nullopt;
  return statement.Text(0);
}

void SettingsStore::Set(std::string_view key, std::string_view value) {
  db_.Prepare(
         "INSERT INTO settings (key, value) VALUES (?, ?) ON CONFLICT (key) DO UPDATE SET value = "
         "excluded.value")
      .Bind(1, key)
      .Bind(2, value)
      .Run();
}

std::string SettingsStore::TokenSecret() {
  const auto hex = Get(kTokenSecret);
  // The secret is stored as 64 hex digits and decoded two at a time into 32 raw bytes: "0aff"
  // gives 0x0a, 0xff. A missing row or another length throws, so no short key is returned.
  if (!hex || hex->size() != 64) throw StorageError("database has no token secret");
  std::string bytes;
  for (std::size_t i = 0; i < hex->size(); i += 2) {
    unsigned value = 0;
    std::from_chars(hex->data() + i, hex->data() + i + 2, value, 16);
    bytes += static_cast<char>(value);
  }
  return bytes;
}

bool SettingsStore::Maintenance() {
  return Get(kMaintenance).value_or("off") == "on";
}

void SettingsStore::SetMaintenance(bool on) {
  Set(kMaintenance, on ? "on" : "off");
}

std::int64_t SettingsStore::ClockOffsetSeconds() {
  const auto text = Get(kClockOffset).value_or("0");
  std::int64_t seconds = 0;
  // Text that does not start with a number leaves seconds at 0, which means no offset.
  std::from_chars(text.data(), text.data() + text.size(), seconds);
  return std::clamp(seconds, -kMaxClockOffsetSeconds, kMaxClockOffsetSeconds);
}

void SettingsStore::SetClockOffsetSeconds(std::int64_t seconds) {
  if (seconds < -kMaxClockOffsetSeconds || seconds > kMaxClockOffsetSeconds)
    throw StorageError("clock offset beyond 20 years");
  Set(kClockOffset, std::to_string(seconds));
}

}  // namespace backend::storage
