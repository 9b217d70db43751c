/*
 * Checks how CustomPrefs keeps booleans and arrays as plain entries in Prefs: a boolean is an
 * integer, and an array is a length entry plus one entry for each element. Tests write through one
 * side and read through the other, so they pin down the stored form as well as the round trip.
 * Prefs is a static front for whichever store was last passed to Use, so a store must be set
 * before any access. The fixture does this with a store that is never opened on a file; the last
 * test uses real files.
 */
#include "game/data/custom_prefs.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/prefs/prefs_test_files.h"

namespace {

using engine::Prefs;
using engine::PrefsStore;

// Each test gets its own empty store behind the facade.
class CustomPrefsTest : public testing::Test {
 protected:
  // The test framework builds a new fixture for each test, so keys written by one test are not
  // seen by the next.
  CustomPrefsTest() { Prefs::Use(&store_); }
  PrefsStore store_;
};

struct BoolCase {
  std::optional<std::int32_t> stored;  // empty: the key is missing
  std::optional<bool> defaultValue;    // empty: GetBool(key)
  bool expected;
};

// The default counts only when the key is missing. A stored 2 with default true still reads as
// false, because a value is present and it is not 1.
TEST_F(CustomPrefsTest, GetBoolIsTrueOnlyForAStoredOne) {
  const BoolCase cases[] = {
      {1, {}, true},    {0, {}, false},     {2, {}, false},   {-1, {}, false},  {{}, {}, false},
      {{}, true, true}, {{}, false, false}, {1, false, true}, {0, true, false}, {2, true, false},
  };
  for (const BoolCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "stored " << (c.stored ? std::to_string(*c.stored) : "nothing")
                                    << ", default "
                                    << (c.defaultValue ? (*c.defaultValue ? "true" : "false") : "none"));
    // The cases share one key, so without this a case with nothing stored would read the value
    // left by the case before it.
    Prefs::DeleteKey("switch");
    if (c.stored) Prefs::SetInt("switch", *c.stored);
    // Calls the form without a default when the case has none, so both overloads are covered.
    const bool read =
        c.defaultValue ? CustomPrefs::GetBool("switch", *c.defaultValue) : CustomPrefs::GetBool("switch");
    EXPECT_EQ(read, c.expected);
  }
}

TEST_F(CustomPrefsTest, SetBoolStoresOneOrZero) {
  CustomPrefs::SetBool("vibration", true);
  // The fallback -1 is neither of the two valid values, so an entry that was not written cannot
  // pass for a stored false.
  EXPECT_EQ(Prefs::GetInt("vibration", -1), 1);
  CustomPrefs::SetBool("vibration", false);
  EXPECT_EQ(Prefs::GetInt("vibration", -1), 0);
}

TEST_F(CustomPrefsTest, ArraysUseTheLengthAndElementEntryNames) {
  const std::int32_t scores[] = {7, 8};
  CustomPrefs::SetIntArray("scores", scores);
  // The entry names are spelled out here instead of built with LengthKey and ElementKey, so a
  // changed name fails the test. Players' saved arrays would no longer be found under new names.
  // Note the single underscore before the length part and the double one before the element part.
  EXPECT_EQ(Prefs::GetInt("scores_customArrays_Length"), 2);
  EXPECT_EQ(Prefs::GetInt("scores__customArrays_objectID0"), 7);
  EXPECT_EQ(Prefs::GetInt("scores__customArrays_objectID1"), 8);

  CustomPrefs::SetBoolArray("flags", {true, false, true});
  EXPECT_EQ(Prefs::GetInt("flags_customArrays_Length"), 3);
  EXPECT_EQ(Prefs::GetInt("flags__customArrays_objectID2", -1), 1);
  EXPECT_EQ(Prefs::GetInt("flags__customArrays_objectID1", -1), 0);

  // Indices past 9 are plain decimal.
  std::vector<float> many(12, 0.5f);
  many[11] = 4.25f;
  CustomPrefs::SetFloatArray("speeds", many);
  EXPECT_EQ(Prefs::GetFloat("speeds__customArrays_objectID11"), 4.25f);
}

TEST_F(CustomPrefsTest, AnArrayNeverWrittenIsEmpty) {
  CustomPrefs prefs;
  EXPECT_TRUE(CustomPrefs::GetIntArray("never").empty());
  EXPECT_TRUE(CustomPrefs::GetBoolArray("never").empty());
  EXPECT_TRUE(CustomPrefs::GetFloatArray("never").empty());
  EXPECT_TRUE(prefs.GetStringArray("never").empty());
}

// Writing three values over five sets the length to 3 and replaces elements 0 to 2. Reading stops
// at the length, while entries 3 and 4 still hold 4 and 5.
TEST_F(CustomPrefsTest, AShorterArrayHidesTheOldTailWithoutDeletingIt) {
  const std::int32_t five[] = {1, 2, 3, 4, 5};
  const std::int32_t three[] = {9, 8, 7};
  CustomPrefs::SetIntArray("a", five);
  CustomPrefs::SetIntArray("a", three);
  EXPECT_EQ(CustomPrefs::GetIntArray("a"), (std::vector<std::int32_t>{9, 8, 7}));
  EXPECT_EQ(Prefs::GetInt(CustomPrefs::ElementKey("a", 3), -1), 4);
  EXPECT_EQ(Prefs::GetInt(CustomPrefs::ElementKey("a", 4), -1), 5);
}

TEST_F(CustomPrefsTest, MissingElementsReadAsTheirTypesZero) {
  CustomPrefs prefs;
  const std::string names[] = {"ann", "bob", "cy"};
  prefs.SetStringArray("names", names);
  // Removes only the middle element. The length entry still says 3, so the gap reads as an empty
  // string and the last name keeps its place instead of moving up.
  Prefs::DeleteKey(CustomPrefs::ElementKey("names", 1));
  EXPECT_EQ(prefs.GetStringArray("names"), (std::vector<std::string>{"ann", "", "cy"}));

  Prefs::SetInt(CustomPrefs::LengthKey("partial"), 2);  // a length with no elements at all
  EXPECT_EQ(CustomPrefs::GetIntArray("partial"), (std::vector<std::int32_t>{0, 0}));
  EXPECT_EQ(CustomPrefs::GetFloatArray("partial"), (std::vector<float>{0.0f, 0.0f}));
  EXPECT_EQ(CustomPrefs::GetBoolArray("partial"), (std::vector<bool>{false, false}));
}

TEST_F(CustomPrefsTest, ANegativeStoredLengthReadsAsEmpty) {
  // A length of -3 must be caught before it is used as a container size, where it would turn into
  // a huge unsigned number.
  Prefs::SetInt(CustomPrefs::LengthKey("odd"), -3);
  EXPECT_TRUE(CustomPrefs::GetIntArray("odd").empty());
}

TEST(CustomPrefsFile, EveryArrayKindSurvivesAReopen) {
  // Declared before the stores, so it is destroyed after them and the folder outlasts their use of
  // the file.
  prefs_test::TempFolder folder;
  // Covers a negative number, zero and the largest 32-bit value. In the floats, 0.1f has no exact
  // short decimal form, so the equality check below needs the file to keep full float precision.
  const std::int32_t ints[] = {-1, 0, 2147483647};
  const float floats[] = {0.1f, -2.0f};
  const std::string strings[] = {"", "two words", "MenuScene"};
  {
    // The inner block ends this store's life before the file is opened again. What was set has to
    // be on disk by then, without an explicit save call in the test.
    PrefsStore store;
    ASSERT_TRUE(store.Open(folder.Store()));
    Prefs::Use(&store);
    CustomPrefs prefs;
    CustomPrefs::SetIntArray("i", ints);
    CustomPrefs::SetFloatArray("f", floats);
    CustomPrefs::SetBoolArray("b", {false, true});
    prefs.SetStringArray("s", strings);
  }
  PrefsStore store;
  ASSERT_TRUE(store.Open(folder.Store()));
  // The first store is gone once its block ends, so the new one has to be set before anything is
  // read.
  Prefs::Use(&store);
  CustomPrefs prefs;
  EXPECT_EQ(CustomPrefs::GetIntArray("i"), (std::vector<std::int32_t>{-1, 0, 2147483647}));
  EXPECT_EQ(CustomPrefs::GetFloatArray("f"), (std::vector<float>{0.1f, -2.0f}));
  EXPECT_EQ(CustomPrefs::GetBoolArray("b"), (std::vector<bool>{false, true}));
  EXPECT_EQ(prefs.GetStringArray("s"), (std::vector<std::string>{"", "two words", "MenuScene"}));
}

}  // namespace
