/*
 * Checks the Exp balance first and the energy cap second, and touches neither balance until both
 * checks have passed.
 */
#include "game/shell/energy_marketplace.h"

#include "game/data/config_keys.h"
#include "game/data/energy.h"
#include "game/data/game_data_manager.h"
#include "game/shell/sound_playing_interface.h"
#include "game/shell/vibration_manager.h"

namespace {
constexpr int kEnergyCap = 5;
}

bool EnergyMarketplace::Buy() {
  GameDataManager& data = *GameDataManager::Instance();
  if (data.GetEXP() < valueLive) {
    VibrationManager::Get().Vibration(HapticTypes::Warning);
    StartRoutine(BlinkXpError());
    return false;
  }
  auto energy = data.GetGameConfig<int>(ConfigKeys::CurrentEnergy());
  // With value 1, a current energy of 4 passes (4 + 1 = 5) and 5 is refused; a missing entry is
  // refused too.
  if (!energy || value + energy->ToInt() > kEnergyCap) {
    VibrationManager::Get().Vibration(HapticTypes::Failure);
    return false;
  }
  Energy::Instance()->BuyEnergy(value);
  if (SoundPlayingInterface* sounds = SoundPlayingInterface::Instance.Get()) sounds->PlaySoundPoint();
  VibrationManager::Get().Vibration(HapticTypes::Success);
  data.UpdateEXP(-valueLive);
  return true;
}

engine::Routine EnergyMarketplace::BlinkXpError() {
  for (int i = 0; i < 3; ++i) {
    if (auto* error = xpError.Get()) error->SetActive(true);
    co_await engine::Seconds(0.4);
    if (auto* error = xpError.Get()) error->SetActive(false);
    // No wait follows the last hide: three flashes and two gaps of 0.4 s make 2 s.
    if (i < 2) co_await engine::Seconds(0.4);
  }
}
