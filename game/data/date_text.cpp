/*
 * Converts between backend date texts and second-precision clock values. ParseDateText is the
 * strict reader, which either consumes the whole text or returns nothing, and ReadDateText wraps
 * it for callers that need a value in every case. FormatDateText writes the same pattern without a
 * zone, so its output parses back to the same value.
 */
#include "game/data/date_text.h"

#include <charconv>
#include <cstdio>

#include "engine/core/log.h"

namespace {

// Checks that every character is a digit before converting, so signs and spaces are refused and
// from_chars cannot stop early. On failure `out` keeps its old value.
bool ReadNumber(std::string_view text, std::size_t at, std::size_t digits, int& out) {
  if (at + digits > text.size()) return false;
  for (std::size_t i = at; i < at + digits; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  std::from_chars(text.data() + at, text.data() + at + digits, out);
  return true;
}

}  // namespace

DateTime MinDateTime() {
  using namespace std::chrono;
  return time_point_cast<seconds>(sys_days{year{1} / January / 1});
}

std::string FormatDateText(DateTime value) {
  using namespace std::chrono;
  // floor rather than a plain cast keeps the time of day non-negative for dates before 1970.
  const sys_days day = floor<days>(value);
  const year_month_day ymd{day};
  const hh_mm_ss<seconds> time{value - day};
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return buffer;
}

std::optional<DateTime> ParseDateText(std::string_view text) {
  using namespace std::chrono;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  // The length test comes first because the fixed positions up to 18 are indexed directly after
  // it.
  if (text.size() < 19 || !ReadNumber(text, 0, 4, y) || text[4] != '-' || !ReadNumber(text, 5, 2, mo) ||
      text[7] != '-' || !ReadNumber(text, 8, 2, d) || (text[10] != 'T' && text[10] != ' ') ||
      !ReadNumber(text, 11, 2, h) || text[13] != ':' || !ReadNumber(text, 14, 2, mi) || text[16] != ':' ||
      !ReadNumber(text, 17, 2, s)) {
    return std::nullopt;
  }
  const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  // ok() refuses days such as 30 February. Second 60 is accepted and rolls over: 23:59:60 becomes
  // 00:00:00 of the next day.
  if (!ymd.ok() || h > 23 || mi > 59 || s > 60) return std::nullopt;
  std::string_view rest = text.substr(19);
  if (!rest.empty() && rest.front() == '.') {  // fractions of a second are dropped
    rest.remove_prefix(1);
    while (!rest.empty() && rest.front() >= '0' && rest.front() <= '9')
      rest.remove_prefix(1);
  }
  seconds offset{0};
  if (rest == "Z") {
    rest = {};
  } else if (rest.size() == 6 && (rest[0] == '+' || rest[0] == '-') && rest[3] == ':') {
    int oh = 0, om = 0;
    if (!ReadNumber(rest, 1, 2, oh) || !ReadNumber(rest, 4, 2, om)) return std::nullopt;
    offset = hours{oh} + minutes{om};
    if (rest[0] == '-') offset = -offset;
    rest = {};
  }
  if (!rest.empty()) return std::nullopt;
  // Subtracting the offset gives UTC: 05:00:00+02:00 becomes 03:00:00.
  return sys_days{ymd} + hours{h} + minutes{mi} + seconds{s} - offset;
}

DateTime ReadDateText(std::string_view text, DateTime whenEmpty) {
  if (text.empty()) return whenEmpty;
  if (auto parsed = ParseDateText(text)) return *parsed;
  engine::log::Warning("Unreadable date text ({} characters)", text.size());
  return whenEmpty;
}

int DayOfMonth(DateTime value) {
  using namespace std::chrono;
  return static_cast<int>(static_cast<unsigned>(year_month_day{floor<days>(value)}.day()));
}
