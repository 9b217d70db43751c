// A round's tuning: the growing character speed, the spawn cadence and spacing, and the periods of
// the score and difficulty clocks. GameValue is a value that grows (or shrinks) step by step
// towards a limit; FromToFloat / FromToInt are ranges with a random pick.
#pragma once

#include "engine/core/component.h"
#include "engine/core/random.h"

namespace game {

// A value that moves by a percentage of itself per step until it reaches its limit.
struct GameValue {
  float value = 2;
  float valueMax = 4;
  float valueChangeByPercent = 10;  // of the current value, per step
  bool isIncrease = false;          // fixed once, when the round starts
  bool isActive = true;             // false once the limit was reached

  void InitComponent() { isIncrease = value < valueMax; }
  void ChangeValue();
  void StopActivity() {
    isActive = false;
    value = valueMax;
  }
};

// Both ends included.
struct FromToFloat {
  float from = 0;
  float to = 0;
  FromToFloat() = default;
  FromToFloat(float f, float t) : from(f), to(t) {}
  float GetRandom() const;
  float GetRandom(engine::RandomStream& stream) const;
};

// The upper end excluded; `from` when the two are equal.
struct FromToInt {
  int from = 0;
  int to = 0;
  FromToInt() = default;
  FromToInt(int f, int t) : from(f), to(t) {}
  int GetRandom() const;
  int GetRandom(engine::RandomStream& stream) const;
};

// GameValues' data on its own: what a new GameValues holds. The game's own tuning is data, in the
// round's settings asset (see round_tuning.h), not here.
struct GameValuesData {
  GameValue speedPlayer;
  int setCoinAfterEnemys = 5;
  int setpreOVKAfterEnemys = 5;
  float generationStartPosition = 0;
  FromToFloat generationShift;
  float generationDistance = 5;
  float timeToChangeScore = 0.5f;
  float timeToChangeValues = 1;
};

class GameValues : public engine::Component, public GameValuesData {
 public:
  void OnFirstFrame() override { speedPlayer.isIncrease = speedPlayer.value < speedPlayer.valueMax; }
  void ChangeValues() { speedPlayer.ChangeValue(); }
};

}  // namespace game
