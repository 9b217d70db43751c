#include "game/round/game_values.h"

#include "engine/core/random.h"

namespace game {

void GameValue::ChangeValue() {
  if (!isActive) return;
  // Single precision, in this order, so the steps land on the same values on every device.
  float delta = value / 100.0f;
  delta = delta * valueChangeByPercent;
  if (isIncrease)
    value += delta;
  else
    value -= delta;
  if ((isIncrease && value >= valueMax) || (!isIncrease && value <= valueMax)) {
    value = valueMax;
    isActive = false;
  }
}

float FromToFloat::GetRandom() const {
  return engine::Random::Range(from, to);
}

int FromToInt::GetRandom() const {
  return engine::Random::Range(from, to);
}

float FromToFloat::GetRandom(engine::RandomStream& stream) const {
  return stream.Range(from, to);
}

int FromToInt::GetRandom(engine::RandomStream& stream) const {
  return stream.Range(from, to);
}

}  // namespace game
