/*
 * Supplies the shifted service time and converts time points to Unix seconds, date text and file
 * time. Only ServiceNow needs the database, and it reads the offset on each call; the conversions
 * depend on their argument alone.
 */
#include "services/backend/service_clock.h"

#include "services/backend/storage/settings_store.h"

#include <ctime>
#include <limits>

#include <fmt/format.h>

namespace backend {
namespace {

// File time of 1970-01-01 00:00:00 UTC.
constexpr std::int64_t kUnixEpochAsFileTime = 116'444'736'000'000'000;
constexpr std::int64_t kLargestTicks = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kClockRangeTicks = 90'000'000'000'000'000;  // 9e18 ns
using FileTicks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

}  // namespace

TimePoint ServiceNow(storage::Database& db) {
  const auto offset = std::chrono::seconds(storage::SettingsStore(db).ClockOffsetSeconds());
  return std::chrono::system_clock::now() + offset;
}

// Floor keeps times before 1970 in the right second: half a second before the epoch gives -1, not
// 0.
std::int64_t UnixSeconds(TimePoint time) {
  return std::chrono::floor<std::chrono::seconds>(time.time_since_epoch()).count();
}

std::string FormatUtcDate(TimePoint time) {
  const std::time_t seconds = static_cast<std::time_t>(UnixSeconds(time));
  std::tm parts{};
  // gmtime_r fills the local struct, so threads share no buffer.
  gmtime_r(&seconds, &parts);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", parts.tm_year + 1900, parts.tm_mon + 1,
                     parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
}

std::int64_t ToFileTime(TimePoint time) {
  return std::chrono::floor<FileTicks>(time.time_since_epoch()).count() + kUnixEpochAsFileTime;
}

std::optional<TimePoint> ParseFileTime(std::string_view text) {
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::int64_t ticks = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Tested before multiplying, so ticks cannot overflow: 9223372036854775807 passes, while a
    // final 8 is refused.
    if (ticks > (kLargestTicks - (c - '0')) / 10) return std::nullopt;
    ticks = ticks * 10 + (c - '0');
  }
  // Keep within what the nanosecond clock can hold (years 1678 to 2262).
  const std::int64_t since_unix = ticks - kUnixEpochAsFileTime;
  // Bounds the multiplication by 100 in a nanosecond clock. Text "0", meaning 1601, is refused
  // here.
  if (since_unix > kClockRangeTicks || since_unix < -kClockRangeTicks) return std::nullopt;
  const auto since_epoch = FileTicks(since_unix);
  return TimePoint(std::chrono::duration_cast<TimePoint::duration>(since_epoch));
}

}  // namespace backend
