/*
 * Converts coin amounts between decimal text, floating-point numbers and whole hundredths. Both
 * readers give nothing for amounts beyond kMaxCents in either direction.
 */
#include "services/backend/money.h"

#include <cmath>
#include <cstdlib>

namespace backend {

std::optional<Cents> ParseCoins(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const auto dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const std::string_view fraction = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  // Ten whole digits and two decimals reach at most 999999999999, so the sum cannot overflow
  // before the range check.
  if (whole.empty() || whole.size() > 10 || fraction.size() > 2) return std::nullopt;
  if (dot != std::string_view::npos && fraction.empty()) return std::nullopt;
  Cents cents = 0;
  for (char c : whole) {
    if (c < '0' || c > '9') return std::nullopt;
    cents = cents * 10 + (c - '0');
  }
  // Missing decimals count as zeros: "12.5" goes from 12 to 125 to 1250.
  for (std::size_t i = 0; i < 2; ++i) {
    const char c = i < fraction.size() ? fraction[i] : '0';
    if (c < '0' || c > '9') return std::nullopt;
    cents = cents * 10 + (c - '0');
  }
  if (cents > kMaxCents) return std::nullopt;
  return negative ? -cents : cents;
}

std::optional<Cents> CoinsFromNumber(double coins) {
  if (!std::isfinite(coins)) return std::nullopt;
  const double scaled = coins * 100.0;
  // Must come before the cast, which is undefined for a double that does not fit the integer.
  if (std::fabs(scaled) > static_cast<double>(kMaxCents)) return std::nullopt;
  const double rounded = std::round(scaled);
  // The game sends whole coins; allow the noise of a value that passed through a 32-bit float,
  // refuse real fractions of a hundredth.
  if (std::fabs(scaled - rounded) > 0.01) return std::nullopt;
  return static_cast<Cents>(rounded);
}

// The sign is written separately because division loses it for small amounts: -5 gives "-0.05",
// and 1250 gives "12.5" with the trailing zero dropped.
std::string FormatCoins(Cents cents) {
  const Cents magnitude = cents < 0 ? -cents : cents;
  std::string text;
  if (cents < 0) text += '-';
  text += std::to_string(magnitude / 100);
  const Cents fraction = magnitude % 100;
  if (fraction != 0) {
    text += '.';
    text += static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0) text += static_cast<char>('0' + fraction % 10);
  }
  return text;
}

}  // namespace backend
