#include "engine/prefs/prefs.h"

#include <gtest/gtest.h>

namespace {

using engine::Prefs;
using engine::PrefsStore;

TEST(PrefsFacade, ForwardsToTheInstalledStoreAndFallsBackToMemory) {
  Prefs::Use(nullptr);
  Prefs::DeleteAll();
  Prefs::SetInt("coin", 1);  // the built-in memory store
  {
    PrefsStore store;
    Prefs::Use(&store);
    EXPECT_EQ(&Prefs::Current(), &store);
    EXPECT_FALSE(Prefs::HasKey("coin"));
    Prefs::SetInt("coin", 2);
    Prefs::SetFloat("preOVK", 0.5f);
    Prefs::SetString("previousScene", "GameScene");
    Prefs::SetProtectedString("access_token", "t");
    EXPECT_EQ(store.GetInt("coin"), 2);
    EXPECT_EQ(store.GetFloat("preOVK"), 0.5f);
    EXPECT_EQ(store.GetString("previousScene"), "GameScene");
    EXPECT_EQ(store.GetProtectedString("access_token"), "t");
    Prefs::DeleteKey("preOVK");
    EXPECT_FALSE(store.HasKey("preOVK"));
    Prefs::DeleteProtected("access_token");
    EXPECT_FALSE(store.HasProtected("access_token"));
    EXPECT_TRUE(Prefs::Save());
  }
  // The destroyed store took itself out; calls land in memory again instead of a dangling store.
  EXPECT_EQ(Prefs::GetInt("coin"), 1);
  Prefs::DeleteAll();
}

}  // namespace
