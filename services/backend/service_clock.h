// The service's own clock: the system clock shifted by the offset kept in the database, so that tests
// can move the backend's time (health answers, signature windows, token expiry) without waiting.
#pragma once

#include "services/backend/storage/database.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace backend {

using TimePoint = std::chrono::system_clock::time_point;

TimePoint ServiceNow(storage::Database& db);
std::int64_t UnixSeconds(TimePoint time);
// UTC, "YYYY-MM-DDTHH:MM:SS" (19 characters).
std::string FormatUtcDate(TimePoint time);

// Windows file time: 100-nanosecond intervals since 1601-01-01 00:00:00 UTC.
std::int64_t ToFileTime(TimePoint time);
// Decimal digits only (at most 19); anything else gives nothing.
std::optional<TimePoint> ParseFileTime(std::string_view text);

}  // namespace backend
