/*
 * Exercises a typed key-value store that works in memory and, once Open has succeeded, writes its
 * changes to an SQLite file. Changes reach the file through Save, through Tick when enough time
 * has added up, or through the destructor. The persistence tests therefore close one store, or
 * leave it running, and read the same file through a second one. A failed Open or Save is expected
 * to return false and log an error while the values in memory stay usable.
 */
#include "engine/prefs/prefs_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/prefs/prefs_test_files.h"

namespace {

using engine::PrefsStore;
using prefs_test::TempFolder;

// Open is not called here, so these reads also show that a store without a file answers from
// memory.
TEST(PrefsStore, MissingKeysReadAsZeroEmptyOrTheGivenDefault) {
  PrefsStore store;
  EXPECT_EQ(store.GetInt("absent"), 0);
  EXPECT_EQ(store.GetInt("absent", 7), 7);
  EXPECT_EQ(store.GetFloat("absent"), 0.0f);
  EXPECT_EQ(store.GetFloat("absent", 2.5f), 2.5f);
  EXPECT_EQ(store.GetString("absent"), "");
  EXPECT_EQ(store.GetString("absent", "MenuScene"), "MenuScene");
  EXPECT_FALSE(store.HasKey("absent"));
}

// A setter replaces the value together with its type. After SetString the earlier 3 is gone, so
// GetInt gives its default -1 instead of a converted or leftover number.
TEST(PrefsStore, AKeyHoldsOneTypeAndOtherTypesReadAsTheDefault) {
  PrefsStore store;
  store.SetInt("k", 3);
  EXPECT_EQ(store.GetFloat("k", -1.0f), -1.0f);
  EXPECT_EQ(store.GetString("k", "none"), "none");
  store.SetString("k", "text");
  EXPECT_EQ(store.GetInt("k", -1), -1);
  EXPECT_EQ(store.GetString("k"), "text");
  store.SetFloat("k", 0.25f);
  EXPECT_EQ(store.GetFloat("k"), 0.25f);
  EXPECT_EQ(store.GetString("k"), "");
}

TEST(PrefsStore, DeleteKeyAndDeleteAll) {
  PrefsStore store;
  store.SetInt("a", 1);
  store.SetString("b", "x");
  // Protected strings have their own setter and lookup, so DeleteAll has to clear both kinds.
  store.SetProtectedString("access_token", "secret");
  store.DeleteKey("a");
  EXPECT_FALSE(store.HasKey("a"));
  EXPECT_TRUE(store.HasKey("b"));
  store.DeleteAll();
  EXPECT_FALSE(store.HasKey("b"));
  EXPECT_FALSE(store.HasProtected("access_token"));
}

// Values that are easy to get wrong on the way through SQLite.
TEST(PrefsStore, ValuesSurviveAReopenExactly) {
  TempFolder folder;
  // The explicit length 3 keeps the embedded NUL; built from the bare literal, the string would
  // stop at "a".
  const std::string withNul("a\0b", 3);
  {
    PrefsStore store;
    ASSERT_TRUE(store.Open(folder.Store()));
    store.SetInt("min", std::numeric_limits<std::int32_t>::min());
    store.SetInt("max", std::numeric_limits<std::int32_t>::max());
    store.SetFloat("tenth", 0.1f);
    // A whole float is the risky case, because SQLite may store -2.0 as an integer in a column
    // with numeric affinity. The type must still come back as float.
    store.SetFloat("whole", -2.0f);
    // Text that looks like a number must stay text. Converted to a number, "1.50" would come back
    // as 1.5 and lose its last digit.
    store.SetString("digits", "12");
    store.SetString("decimal", "1.50");
    // The smallest positive float, about 1.4e-45, becomes zero if it is written with too few
    // digits or flushed on the way.
    store.SetFloat("tiny", std::numeric_limits<float>::denorm_min());
    store.SetFloat("minusInfinity", -std::numeric_limits<float>::infinity());
    store.SetString("empty", "");
    store.SetString("nul", withNul);
    // The literal is split before the "e" because a hex escape swallows each hex digit that
    // follows, and "e" is one.
    store.SetString("unicode",
                    "Gr\xC3\xBC\xC3\x9F"
                    "e \xF0\x9F\x8E\xAE");
    // This key is saved before it is deleted, so the second Save has to remove a row that is
    // already in the file.
    store.SetString("gone", "soon");
    ASSERT_TRUE(store.Save());
    store.DeleteKey("gone");
    ASSERT_TRUE(store.Save());
  }
  PrefsStore reopened;
  ASSERT_TRUE(reopened.Open(folder.Store()));
  EXPECT_EQ(reopened.GetInt("min", 0), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(reopened.GetInt("max", 0), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(reopened.GetFloat("tenth"), 0.1f);
  EXPECT_EQ(reopened.GetFloat("whole"), -2.0f);
  EXPECT_EQ(reopened.GetString("digits"), "12");
  EXPECT_EQ(reopened.GetString("decimal"), "1.50");
  EXPECT_EQ(reopened.GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(reopened.GetFloat("minusInfinity"), -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(reopened.HasKey("empty"));
  // The default "x" tells a stored empty string from a missing key.
  EXPECT_EQ(reopened.GetString("empty", "x"), "");
  EXPECT_EQ(reopened.GetString("nul"), withNul);
  EXPECT_EQ(reopened.GetString("unicode"),
            "Gr\xC3\xBC\xC3\x9F"
            "e \xF0\x9F\x8E\xAE");
  EXPECT_FALSE(reopened.HasKey("gone"));
  EXPECT_EQ(reopened.GetFloat("min", -1.0f), -1.0f);  // types come back as they went in
}

TEST(PrefsStore, DeleteAllReachesTheFile) {
  TempFolder folder;
  {
    PrefsStore store;
    ASSERT_TRUE(store.Open(folder.Store()));
    store.SetInt("a", 1);
    store.SetProtectedString("refresh_token", "r");
    ASSERT_TRUE(store.Save());
    // The deletion and the later write go out in one Save. Old rows must disappear while "after"
    // survives, so the order of the two calls matters.
    store.DeleteAll();
    store.SetInt("after", 2);
    ASSERT_TRUE(store.Save());
  }
  PrefsStore reopened;
  ASSERT_TRUE(reopened.Open(folder.Store()));
  EXPECT_FALSE(reopened.HasKey("a"));
  EXPECT_FALSE(reopened.HasProtected("refresh_token"));
  EXPECT_EQ(reopened.GetInt("after"), 2);
}

TEST(PrefsStore, DestructionFlushesUnsavedChanges) {
  TempFolder folder;
  {
    PrefsStore store;
    ASSERT_TRUE(store.Open(folder.Store()));
    // There is no Save here; the destructor at the end of this scope has to write the value.
    store.SetInt("coin", 12);
  }
  PrefsStore reopened;
  ASSERT_TRUE(reopened.Open(folder.Store()));
  EXPECT_EQ(reopened.GetInt("coin"), 12);
}

// Opening a second store on the same file shows what is on disk while the first is still running.
int OnDisk(const TempFolder& folder, const char* key) {
  // The default -1 stands for "not on disk yet", as no test using this helper stores -1.
  PrefsStore reader;
  EXPECT_TRUE(reader.Open(folder.Store()));
  return reader.GetInt(key, -1);
}

TEST(PrefsStore, TickFlushesOnceThePeriodHasPassedWithChanges) {
  TempFolder folder;
  PrefsStore store;
  ASSERT_TRUE(store.Open(folder.Store()));
  store.SetInt("coin", 1);
  // 1.0 + 1.5 = 2.5 s stays under the period, and the next 0.5 brings it to 3.0. These fractions
  // are exact in binary, so the sum lands on the limit without rounding.
  store.Tick(1.0);
  store.Tick(1.5);
  EXPECT_TRUE(store.HasUnsavedChanges());
  EXPECT_EQ(OnDisk(folder, "coin"), -1);
  store.Tick(0.5);  // 3 s since the last flush
  EXPECT_FALSE(store.HasUnsavedChanges());
  EXPECT_EQ(OnDisk(folder, "coin"), 1);

  // The period restarts at every flush, including an explicit Save.
  store.Tick(2.0);
  store.SetInt("coin", 2);
  ASSERT_TRUE(store.Save());
  store.SetInt("coin", 3);
  // Save restarted the clock, so this counts as 2 s. Had the earlier 2 s still counted, the total
  // of 4 would have written the 3 already.
  store.Tick(2.0);
  EXPECT_EQ(OnDisk(folder, "coin"), 2);
  store.Tick(1.0);
  EXPECT_EQ(OnDisk(folder, "coin"), 3);
}

TEST(PrefsStore, IdleTimeLetsTheNextChangeFlushOnTheNextTick) {
  TempFolder folder;
  PrefsStore store;
  ASSERT_TRUE(store.Open(folder.Store()));
  // Time keeps adding up while there is nothing to write, so one short tick after the change is
  // enough to flush it.
  store.Tick(10.0);
  store.SetInt("coin", 5);
  store.Tick(0.016);
  EXPECT_FALSE(store.HasUnsavedChanges());
  EXPECT_EQ(OnDisk(folder, "coin"), 5);
}

TEST(PrefsStore, WritingTheSameValueAgainLeavesNothingToSave) {
  TempFolder folder;
  PrefsStore store;
  ASSERT_TRUE(store.Open(folder.Store()));
  store.SetInt("music", 1);
  store.SetString("previousScene", "GameScene");
  ASSERT_TRUE(store.Save());
  // Setting an equal value of the same type must not mark the store as changed.
  store.SetInt("music", 1);
  store.SetString("previousScene", "GameScene");
  EXPECT_FALSE(store.HasUnsavedChanges());
  store.SetFloat("music", 1.0f);  // another type is a change
  EXPECT_TRUE(store.HasUnsavedChanges());
}

// Another connection holding the write lock makes a flush fail; nothing is lost, the next one
// writes it all.
TEST(PrefsStore, AFailedFlushKeepsTheChangesForTheNextOne) {
  TempFolder folder;
  PrefsStore store;
  ASSERT_TRUE(store.Open(folder.Store()));
  store.SetInt("coin", 1);
  ASSERT_TRUE(store.Save());

  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(folder.Store().c_str(), &holder), SQLITE_OK);
  // BEGIN IMMEDIATE takes SQLite's write lock at once, without writing anything, so the store's
  // own write is refused while reads remain possible.
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  store.SetInt("coin", 2);
  store.SetProtectedString("access_token", "t");
  {
    engine::LogCapture capture;
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "saving to"));
  }
  EXPECT_TRUE(store.HasUnsavedChanges());
  // The lock has to be released before the Tick below, or the retry would fail as well.
  ASSERT_EQ(sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(holder);

  // One tick of a full period is enough, however the failed Save left the clock.
  store.Tick(PrefsStore::kFlushPeriodSeconds);
  EXPECT_FALSE(store.HasUnsavedChanges());
  PrefsStore reader;
  ASSERT_TRUE(reader.Open(folder.Store()));
  EXPECT_EQ(reader.GetInt("coin"), 2);
  EXPECT_EQ(reader.GetProtectedString("access_token"), "t");
}

TEST(PrefsStore, AnUnusableFileLeavesAWorkingMemoryStore) {
  TempFolder folder;
  // An ordinary file in the middle of the path makes creating the folder impossible, whatever
  // rights the test runs with.
  prefs_test::WriteBytes(folder.path() / "blocker", "a file where a folder should be");
  engine::LogCapture capture;
  PrefsStore store;
  EXPECT_FALSE(store.Open(folder.path() / "blocker" / "prefs.sqlite3"));
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "cannot use the store"));
  store.SetInt("coin", 4);
  EXPECT_EQ(store.GetInt("coin"), 4);
  EXPECT_FALSE(store.Save());
}

TEST(PrefsStore, OpenCreatesTheFolder) {
  TempFolder folder;
  // Two missing levels, "data" and "nested", so creating just the last folder would not be enough.
  const auto file = folder.path() / "data" / "nested" / "prefs.sqlite3";
  {
    PrefsStore store;
    ASSERT_TRUE(store.Open(file));
    store.SetInt("coin", 9);
  }
  EXPECT_TRUE(std::filesystem::exists(file));
  PrefsStore reopened;
  ASSERT_TRUE(reopened.Open(file));
  EXPECT_EQ(reopened.GetInt("coin"), 9);
}

}  // namespace
