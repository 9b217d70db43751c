// Service-wide values kept in the database: the token secret, the maintenance switch and the clock
// offset. Read on every use, so admin commands take effect on a running service at once.
#pragma once

#include "services/backend/storage/database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace backend::storage {

class SettingsStore {
 public:
  static constexpr std::string_view kTokenSecret = "token_secret";
  static constexpr std::string_view kMaintenance = "maintenance";
  static constexpr std::string_view kClockOffset = "clock_offset";
  // Twenty years either way: the service's timestamps keep ten digits and its dates four.
  static constexpr std::int64_t kMaxClockOffsetSeconds = 20LL * 365 * 24 * 60 * 60;

  explicit SettingsStore(Database& db) : db_(db) {}

  std::optional<std::string> Get(std::string_view key);
  void Set(std::string_view key, std::string_view value);

  // The raw bytes that sign access tokens.
  std::string TokenSecret();
  bool Maintenance();
  void SetMaintenance(bool on);
  // Clamped to kMaxClockOffsetSeconds either way, whatever the file holds.
  std::int64_t ClockOffsetSeconds();
  void SetClockOffsetSeconds(std::int64_t seconds);

 private:
  Database& db_;
};

}  // namespace backend::storage
