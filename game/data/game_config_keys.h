// Every key of the game-configuration entries inside the player's data record (stored on the
// backend), and the top-level key of the game's server-side data. Read and written only through
// the game data manager.
#pragma once

#include <string_view>

#include "game/data/config_keys.h"

namespace GameConfigKeys {

inline constexpr std::string_view CollectedEXP = "CollectedEXP";                            // int
inline constexpr std::string_view CollectedCoin = "CollectedCoin";                          // int
inline constexpr std::string_view CollectableCoinAmount = "CollectableCoinAmount";          // int
inline constexpr std::string_view CurrentScore = "CurrentScore";                            // int
inline constexpr std::string_view HighScore = "HighScore";                                  // int
inline constexpr std::string_view FirstEntry = "FirstEntry";                                // bool
inline constexpr std::string_view RewardsTakenOnGO = "RewardsTakenOnGO";                    // int
inline constexpr std::string_view CurrentEnergy = ConfigKeys::CurrentEnergy();              // int
inline constexpr std::string_view NextEnergyClaimTime = ConfigKeys::NextEnergyClaimTime();  // text date
inline constexpr std::string_view LastEnergyClaimTime = ConfigKeys::LastEnergyClaimTime();  // text date
inline constexpr std::string_view CurrentLives = "CurrentLives";                            // int
inline constexpr std::string_view MaxLives = "MaxLives";                                    // int
inline constexpr std::string_view NextLiveTime = "NextLiveTime";                            // text date
inline constexpr std::string_view LastLiveTime = "LastLiveTime";                            // text date
inline constexpr std::string_view PreviousDay = "PreviousDay";  // int: day of month of the last refill

}  // namespace GameConfigKeys

namespace ServerDataKeys {

// The one key of the game's server-side data dictionary; its value is the player's data record.
inline constexpr std::string_view PlayerData = "PlayerData";

}  // namespace ServerDataKeys
