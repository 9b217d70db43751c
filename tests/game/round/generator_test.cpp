/*
 * Checks which object the round's spawner places next, where it places it and when it holds back.
 * SpawnerWorld sets the countdowns and distances, starts a round and forces play on; the tests
 * then call TryToGenerate through Step without running frames, so each spawn attempt is theirs.
 * Steps turns a run of attempts into a string of letters that can be compared with a worked
 * sequence.
 */
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "game/data/game_config_keys.h"
#include "game/round/game_controller.h"
#include "game/round/generator.h"
#include "game/round/player_controller.h"
#include "game/round/round_data.h"
#include "round_world.h"

namespace {

using round_test::RoundWorld;

// A round whose first frames have run, with the spawner driven step by step by the test: the
// next spawn point is always within reach (no vertical step unless asked for).
struct SpawnerWorld {
  // With a shift of 0 the spawn point never sinks, so it stays within the distance of 5 however
  // many steps are taken.
  explicit SpawnerWorld(int coinAfter, int tokenAfter, float shift = 0)
      : w(game::RoundSettings{}, [&](game::RoundSettings& s) {
          s.background = false;
          s.tuning.setCoinAfterEnemys = coinAfter;
          s.tuning.setpreOVKAfterEnemys = tokenAfter;
          s.tuning.generationStartPosition = 0;
          s.tuning.generationShift = {shift, shift};
          s.tuning.generationDistance = 5;
        }) {
    w.Start();
    w.Frames(1);  // first frames; still counting in, so nothing spawned
    w.round.controller->isPlay = true;
  }
  void Collectable(int amount) {
    game::round_data::SetConfigInt(GameConfigKeys::CollectableCoinAmount, amount);
  }
  // One spawn step; E enemy, e enemy with both countdowns reloaded, C coin, T token.
  char Step() {
    game::Generator& g = *w.round.generator;
    g.TryToGenerate();
    engine::SceneObject* placed = g.lastSpawned.Get();
    if (!placed) return '?';
    if (placed->CompareTag("Coin")) return 'C';
    if (placed->CompareTag("preOVK")) return 'T';
    // Both countdowns standing at their full values after an enemy means they ran out together and
    // were reloaded without placing a coin or token.
    const bool reloaded = g.enemysToGenerateCoin == w.round.values->setCoinAfterEnemys &&
                          g.enemysToGeneratepreOVK == w.round.values->setpreOVKAfterEnemys;
    return reloaded ? 'e' : 'E';
  }
  std::string Steps(int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
      out += Step();
    return out;
  }
  RoundWorld w;
};

struct SequenceCase {
  int coinAfter, tokenAfter, collectable;
  std::string once;
};

// A coin or token also lowers the other's countdown. With 2 and 3, two enemies leave 0 and 1; the
// coin reloads its own count and takes the token's to 0, so a token follows at once.
TEST(GeneratorTest, WorkedSequences) {
  const SequenceCase cases[] = {
      {5, 5, 3, "EEEEe"},
      {5, 5, 0, "EEEEEC"},
      {2, 3, 3, "EECTECETCEe"},
      {5, 8, 3, "EEEEECEETEECEEEEe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.once);
    SpawnerWorld s(c.coinAfter, c.tokenAfter);
    s.Collectable(c.collectable);
    // Running twice the length shows that the countdowns are back at their start after one pass.
    EXPECT_EQ(s.Steps(static_cast<int>(c.once.size() * 2)), c.once + c.once);
  }
}

TEST(GeneratorTest, FirstSpawnAtTheCentreThenAtTheDrawnXOneStepLower) {
  SpawnerWorld s(5, 5, 1.25f);
  s.Collectable(0);
  game::Generator& g = *s.w.round.generator;
  s.Step();
  EXPECT_EQ(g.lastSpawned->transform.Position(), (engine::Vec3{0, 0, 0}));
  // Read before the second step: this x was drawn for the next spawn, and a further step may draw
  // another.
  const float drawnX = g.generationPositionX;
  const float border = game::PlayerController::Instance->positionXBorderRight;
  EXPECT_LE(std::abs(drawnX), border);
  s.Step();
  EXPECT_EQ(g.lastSpawned->transform.Position(), (engine::Vec3{drawnX, -1.25f, 0}));
}

TEST(GeneratorTest, TheTokenCountdownWaitsWhileNoTokenIsCollectable) {
  // A coin countdown of 100 keeps coins out of these ten steps.
  SpawnerWorld s(100, 3);
  s.Collectable(0);
  EXPECT_EQ(s.Steps(6), "EEEEEE");
  EXPECT_EQ(s.w.round.generator->enemysToGeneratepreOVK, 3);
  s.Collectable(2);
  // The countdown was held at 3, so three more enemies are needed before the token.
  EXPECT_EQ(s.Steps(4), "EEET");
}

TEST(GeneratorTest, NothingSpawnsWhileTheRoundIsNotInPlay) {
  SpawnerWorld s(5, 5);
  s.Collectable(3);
  s.w.round.controller->isPlay = false;
  EXPECT_EQ(s.Step(), '?');
  EXPECT_EQ(s.w.round.generator->enemysToGenerateCoin, 5);
}

TEST(GeneratorTest, NothingSpawnsOnceTheSpawnPointIsFarEnoughBelow) {
  SpawnerWorld s(5, 5);
  s.Collectable(3);
  // A gap of exactly 5 already counts as far enough; raising the point by 0.01 brings it back
  // within reach.
  s.w.round.generator->generationPositionY = s.w.round.player->transform.Position().y - 5;
  EXPECT_EQ(s.Step(), '?');
  s.w.round.generator->generationPositionY += 0.01f;
  EXPECT_EQ(s.Step(), 'E');
}

TEST(GeneratorTest, BothEnemyKindsAboutEquallyOften) {
  // Countdowns of 1000 outlast the 400 steps, so only enemies appear.
  SpawnerWorld s(1000, 1000);
  s.Collectable(0);
  int ones = 0, twos = 0;
  for (int i = 0; i < 400; ++i) {
    s.Step();
    const std::string& name = s.w.round.generator->randomName;
    ASSERT_TRUE(name == "Enemy1" || name == "Enemy2") << name;
    (name == "Enemy1" ? ones : twos)++;
  }
  // An even draw gives about 200 of each with a standard deviation of 10, so 150 leaves a margin
  // of five deviations.
  EXPECT_GT(ones, 150);
  EXPECT_GT(twos, 150);
}

}  // namespace
