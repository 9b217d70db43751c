// Coin amounts are kept in hundredths so that balances never pick up binary rounding; on the wire
// they are decimal text ("12", "12.5", "-3").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace backend {

using Cents = std::int64_t;

// Largest amount accepted in one booking or balance: a billion coins.
inline constexpr Cents kMaxCents = 100'000'000'000;

// Decimal text with an optional sign and at most two decimals; nothing else.
std::optional<Cents> ParseCoins(std::string_view text);
// A JSON number; refused when not finite, beyond kMaxCents or finer than a hundredth.
std::optional<Cents> CoinsFromNumber(double coins);
// Shortest decimal text: "12", "12.5", "12.05", "-3".
std::string FormatCoins(Cents cents);

}  // namespace backend
