// The menu's energy shop, shown when a game start finds no energy: buys `value` energy for
// `valueLive` Exp (never above the maximum of 5), or closes.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "game/common/currencies.h"

class EnergyMarketplace : public engine::Component {
 public:
  std::int32_t value = 1;
  std::int32_t valueLive = game::currency::kEnergyPriceExp;  // the same price as on the result screen
  engine::Ref<engine::SceneObject> xpError;                  // blinks when the Exp balance is too low

  // False (with a haptic warning or failure) when the purchase was refused.
  bool Buy();
  void Close() { Object().SetActive(false); }

 private:
  engine::Routine BlinkXpError();
};
