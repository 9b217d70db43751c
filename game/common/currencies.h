// What the player sees of the game's three currencies: one name and one picture each, the same on
// every screen, and the prices the shops show and charge. Stored data keeps its own key names
// (the player data's "Exp", the backend's `coin`); these are only what a player reads.
#pragma once

#include <string>

namespace game::currency {

// Coins picked up in a round; booking the round turns them into Exp.
inline constexpr const char* kRoundCoinIcon = "coin";
inline constexpr const char* kRoundCoinName = "coins";
// Exp: the game's own currency, spent on energy and boosters.
inline constexpr const char* kExpIcon = "icon_star";
inline constexpr const char* kExpName = "Exp";
// Gems: the backend balance on the maker's platform (continues, skins, the Exp exchange); the
// gems picked up in a round are added to it.
inline constexpr const char* kGemIcon = "token";
inline constexpr const char* kGemName = "gems";

// Prices: energy and boosters in Exp, the exchange of gems for Exp.
inline constexpr int kEnergyPriceExp = 10;
inline constexpr int kClonePriceExp = 50;
inline constexpr int kDestroyPriceExp = 75;
inline constexpr int kExchangeExp = 100;
inline constexpr int kExchangeGems = 10;

// "10 Exp", "1 gem", "3 gems".
inline std::string ExpText(long long amount) {
  return std::to_string(amount) + " " + kExpName;
}
inline std::string GemText(long long amount) {
  return std::to_string(amount) + (amount == 1 ? " gem" : " gems");
}

}  // namespace game::currency
