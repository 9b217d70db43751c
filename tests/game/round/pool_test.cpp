/*
 * Checks how the pool hands out copies of registered templates and takes them back. Each fixture
 * test gets a new world whose one scene builds a pool from a container of three keys, then moves
 * copies through Take and Destroy and reads the idle and total counts. Templates and the container
 * sit in static registries, so they must be registered before the scene loads and are cleared
 * again afterwards. The last test does without the fixture and loads the container from the
 * resource path.
 */
#include <gtest/gtest.h>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "game/round/pooling_system.h"

namespace {

using game::PoolingSystem;

class PoolTest : public ::testing::Test {
 protected:
  PoolTest() {
    engine::Resources::ClearCache();
    game::PoolTemplates::Clear();
    for (const char* name : {"Enemy1", "Enemy2", "Coin"}) {
      // The builder keeps only the pointer, which stays valid for later copies because the names
      // are string literals.
      game::PoolTemplates::Register(engine::Template(name, [name](engine::SceneObject& root) {
        root.SetTag(std::string_view(name) == "Coin" ? "Coin" : "Enemy");
      }));
    }
    game::PoolContainer container;
    // One key starts with several copies, one with none and one with a single copy: 3 + 0 + 1
    // makes four idle objects.
    container.PoolObjectList = {{"Enemy1", 3, "Enemy1"}, {"Enemy2", 0, "Enemy2"}, {"Coin", 1, "Coin"}};
    engine::Resources::Register(PoolingSystem::kResourcePath, container);
    // Loading the scene is what sets pool_, so it stays null until LoadSceneNow has run.
    world_.Scenes().Register(
        "Pool", [this](engine::World& w) { pool_ = &w.CreateObject("Pool").AddComponent<PoolingSystem>(); });
    world_.LoadSceneNow("Pool");
    world_.RunFrames(1);
  }
  ~PoolTest() override {
    engine::Resources::ClearCache();
    game::PoolTemplates::Clear();
  }
  engine::SceneObject* Take(const char* key) {
    return pool_->Instantiate(key, {1, 2, 0}, engine::Quat::Identity());
  }

  // The world holds on to the clock, so the clock is declared first and destroyed last. The pool
  // belongs to its scene object; pool_ only points at it.
  engine::VirtualClock clock_;
  engine::World world_{clock_};
  PoolingSystem* pool_ = nullptr;
};

TEST_F(PoolTest, StartsWithTheConfiguredCopiesIdle) {
  EXPECT_EQ(pool_->IdleCount("Enemy1"), 3u);
  EXPECT_EQ(pool_->IdleCount("Enemy2"), 0u);
  EXPECT_EQ(pool_->IdleCount("Coin"), 1u);
  EXPECT_EQ(pool_->Object().ChildCount(), 4u);
}

TEST_F(PoolTest, AnEmptyQueueGrowsByExactlyOneCopy) {
  engine::SceneObject* enemy = Take("Enemy2");
  ASSERT_NE(enemy, nullptr);
  EXPECT_EQ(pool_->CopyCount("Enemy2"), 1u);
  EXPECT_TRUE(enemy->ActiveSelf());
  EXPECT_EQ(enemy->transform.Position(), (engine::Vec3{1, 2, 0}));
  // Named so that its key can be read back off it.
  EXPECT_EQ(PoolingSystem::KeyOf(*enemy), "Enemy2");
  pool_->Destroy(PoolingSystem::KeyOf(*enemy), *enemy);
  EXPECT_EQ(pool_->IdleCount("Enemy2"), 1u);
  EXPECT_FALSE(enemy->ActiveSelf());
  EXPECT_EQ(enemy->Parent(), &pool_->Object());
  // The returned copy is reused, so the total stays at 1.
  EXPECT_EQ(Take("Enemy2"), enemy);
  EXPECT_EQ(pool_->CopyCount("Enemy2"), 1u);
}

TEST_F(PoolTest, CopiesComeBackOutInTheOrderTheyWereReturned) {
  engine::SceneObject* a = Take("Enemy1");
  engine::SceneObject* b = Take("Enemy1");
  engine::SceneObject* c = Take("Enemy1");
  // The return order c, a, b tells a queue from a stack: last in, first out would give b, a, c.
  pool_->Destroy("Enemy1", *c);
  pool_->Destroy("Enemy1", *a);
  pool_->Destroy("Enemy1", *b);
  EXPECT_EQ(Take("Enemy1"), c);
  EXPECT_EQ(Take("Enemy1"), a);
  EXPECT_EQ(Take("Enemy1"), b);
  EXPECT_EQ(pool_->CopyCount("Enemy1"), 3u);
}

TEST_F(PoolTest, ASecondReturnOfAnIdleCopyIsIgnored) {
  engine::SceneObject* a = Take("Coin");
  pool_->Destroy("Coin", *a);
  // Queued twice, the same object would be handed to two callers at once. The count stays 1, and
  // the second Take below has to make a new copy.
  pool_->Destroy("Coin", *a);
  EXPECT_EQ(pool_->IdleCount("Coin"), 1u);
  EXPECT_EQ(Take("Coin"), a);
  engine::SceneObject* fresh = Take("Coin");
  EXPECT_NE(fresh, a);
}

TEST_F(PoolTest, HandedOutObjectsGoToTheTopLevelOrTheGivenParent) {
  engine::SceneObject* loose = Take("Coin");
  // While idle the copy was a child of the pool; handing it out without a parent detaches it.
  EXPECT_EQ(loose->Parent(), nullptr);
  engine::SceneObject& holder = world_.CreateObject("Holder");
  engine::SceneObject* held =
      pool_->Instantiate("Enemy1", {0, 0, 0}, engine::Quat::Identity(), &holder.transform);
  EXPECT_EQ(held->Parent(), &holder);
}

TEST_F(PoolTest, UnknownKeysHandOutNothing) {
  engine::LogCapture log;
  EXPECT_EQ(Take("Enemy3"), nullptr);
  EXPECT_TRUE(log.Contains("Enemy3"));
}

TEST_F(PoolTest, ASecondPoolRemovesItselfAndTheFirstStays) {
  engine::SceneObject& other = world_.CreateObject("Pool2");
  other.AddComponent<PoolingSystem>();
  world_.RunFrames(1);
  EXPECT_EQ(world_.Find("Pool2"), nullptr);
  EXPECT_EQ(PoolingSystem::Instance, pool_);
  EXPECT_NE(Take("Enemy1"), nullptr);
}

TEST(PoolContainerTest, TheGamesSettingsCoverEveryKeyAndLaterEntriesWin) {
  engine::Resources::ClearCache();
  game::PoolContainer* container = engine::Resources::Load<game::PoolContainer>(PoolingSystem::kResourcePath);
  ASSERT_NE(container, nullptr);
  const auto& map = container->PoolObjects();
  for (const char* key : {"Enemy1", "Enemy2", "Coin", "preOVK"}) {
    ASSERT_TRUE(map.count(key)) << key;
    EXPECT_GT(map.find(key)->second.Count, 0) << key;
  }
  game::PoolContainer twice;
  // With a repeated key the second entry replaces the first, so "A" is gone and "B" is found.
  twice.PoolObjectList = {{"Coin", 1, "A"}, {"Coin", 2, "B"}};
  EXPECT_EQ(twice.PoolObjects().at("Coin").ObjectName, "B");
  engine::Resources::ClearCache();
}

}  // namespace
