// Names of game-configuration entries, as read-only static properties. The first three are the
// energy entries; "score" doubles as a preferences key (PrefKeys::Score).
#pragma once

#include <string_view>

class ConfigKeys {
 public:
  ConfigKeys() = delete;

  static constexpr std::string_view CurrentEnergy() { return "currentEnergy"; }
  static constexpr std::string_view NextEnergyClaimTime() { return "nextEnergyClaimTime"; }
  static constexpr std::string_view LastEnergyClaimTime() { return "lastEnergyClaimTime"; }
  static constexpr std::string_view RoundsPlayed() { return "roundsPlayed"; }
  static constexpr std::string_view MaxScore() { return "maxScore"; }
  static constexpr std::string_view TotalScore() { return "totalScore"; }
  static constexpr std::string_view Score() { return "score"; }
  static constexpr std::string_view CurrentRound() { return "currentRound"; }
  static constexpr std::string_view LastCourtId() { return "lastCourtId"; }
};
