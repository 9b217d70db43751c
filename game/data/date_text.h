// Dates inside game-configuration entries and the backend's clock, as texts.
//
// One pattern for every writer and reader: "yyyy-MM-ddTHH:mm:ss" (the backend's own form, e.g.
// "2026-12-23T05:00:00"), independent of the device's language. One zone for every clock: the
// backend's date text carries no zone and is UTC, so every date the game stores is UTC as well,
// and a day of the month is the UTC day. A text with a zone designator ("Z", "+02:00") is turned
// into UTC when read. An empty text means "no date".
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

using DateTime = std::chrono::sys_seconds;

// The earliest date-time: the clock value before the backend has answered.
DateTime MinDateTime();

std::string FormatDateText(DateTime value);
// Nothing for an empty text or one that is not a date in the pattern above.
std::optional<DateTime> ParseDateText(std::string_view text);
// An empty (or unreadable) text reads as `whenEmpty`.
DateTime ReadDateText(std::string_view text, DateTime whenEmpty);
// 1..31, in UTC.
int DayOfMonth(DateTime value);
