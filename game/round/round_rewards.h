// Booking a round's rewards on the game-over screen: the coins collected become Exp (and
// device-local coins), the tokens collected go to the backend coin balance, then the menu opens.
// RewardsTaken books a reward left pending in the stored data.
#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace game {

class IndicatorController;

class RewardsGo : public engine::Component {
 public:
  engine::Ref<IndicatorController> indicatorController;
  int collectableCoinAmount = 0;
  // Called with the booking's outcome, after its effects (for the unattended player's report).
  std::function<void(int coins, int tokens, bool booked)> onBooked;

  void OnActivate() override;
  void WatchAdd();
  void Reward();

  bool Booking() const { return booking_; }

 private:
  bool booking_ = false;
};

class RewardsTaken : public engine::Component {
 public:
  engine::Ref<IndicatorController> indicatorController;
  void OnActivate() override;
};

}  // namespace game
