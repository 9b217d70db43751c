/*
 * Pins down the arithmetic of GameValue, which moves by a percentage of its current value until it
 * meets a limit, and the bounds of the random ranges. InitComponent has to run before the first
 * ChangeValue, because it settles the direction.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/random.h"
#include "game/round/game_values.h"

namespace {

using game::FromToFloat;
using game::FromToInt;
using game::GameValue;

TEST(GameValueTest, DefaultSpeedReachesItsLimitOnTheEighthStep) {
  GameValue speed;
  speed.InitComponent();
  ASSERT_TRUE(speed.isIncrease);
  // Single-precision steps of 10 % of the current value.
  const float expected[] = {2.2f, 2.42f, 2.662f, 2.9282f, 3.22102f, 3.5431223f, 3.8974345f};
  for (float value : expected) {
    speed.ChangeValue();
    EXPECT_FLOAT_EQ(speed.value, value);
    EXPECT_TRUE(speed.isActive);
  }
  // A full step would give about 4.29, so the value is cut to the limit and the stepping ends.
  speed.ChangeValue();
  EXPECT_EQ(speed.value, 4.0f);
  EXPECT_FALSE(speed.isActive);
  speed.ChangeValue();
  EXPECT_EQ(speed.value, 4.0f);
}

struct StepCase {
  const char* name;
  float value, max, percent;
  int steps;
  float after;
  bool active;
};

TEST(GameValueTest, EdgeCases) {
  // A start at or above the limit shrinks: 5 becomes 4.5, then 4.05, and the third step would give
  // 3.645, so it stops at 4.
  const StepCase cases[] = {
      {"equal start shrinks once and stops at the limit", 4, 4, 10, 1, 4, false},
      {"above the limit shrinks to it", 5, 4, 10, 2, 4.05f, true},
      {"above the limit stops once reached", 5, 4, 10, 3, 4, false},
      {"zero never changes nor stops", 0, 4, 10, 50, 0, true},
      {"zero percent never changes", 2, 4, 0, 50, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameValue v{c.value, c.max, c.percent, false, true};
    v.InitComponent();
    for (int i = 0; i < c.steps; ++i)
      v.ChangeValue();
    EXPECT_FLOAT_EQ(v.value, c.after);
    EXPECT_EQ(v.isActive, c.active);
  }
}

TEST(FromToTest, FloatRangesIncludeBothEndsIntRangesExcludeTheUpper) {
  // A fixed seed makes the draws repeatable.
  engine::Random::InitState(3);
  FromToFloat f(1.5f, 3);
  FromToInt i(1, 3);
  std::set<int> ints;
  for (int n = 0; n < 2000; ++n) {
    const float x = f.GetRandom();
    EXPECT_GE(x, 1.5f);
    EXPECT_LE(x, 3.0f);
    ints.insert(i.GetRandom());
  }
  EXPECT_EQ(ints, (std::set<int>{1, 2}));
  // Equal bounds return that bound, although the upper end is otherwise excluded.
  EXPECT_EQ(FromToInt(4, 4).GetRandom(), 4);
  EXPECT_EQ(FromToFloat().GetRandom(), 0.0f);
}

}  // namespace
