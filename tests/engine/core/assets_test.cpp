/*
 * Checks how JSON files under a resource root become typed settings objects. Each test starts with
 * an empty cache, writes its files below a temporary root, then loads them by a path without the
 * .json ending. A type joins in by offering Read, which fills its fields through the reader, and a
 * failed load surfaces either as an AssetError or as null plus a logged error.
 */
#include "engine/core/assets.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace engine {
namespace {

struct PoolEntry {
  std::string key;
  int count = 0;
};
struct PoolSettings {
  std::string title = "none";
  float spacing = 1.5f;
  std::vector<PoolEntry> entries;
  // Read leaves the default in place when a field is absent, while Require treats absence as an
  // error; a list entry without its key therefore fails as entries[0].key.
  void Read(const AssetReader& r) {
    r.Read("title", title);
    r.Read("spacing", spacing);
    r.ReadList("entries", entries, [](const AssetReader& e, PoolEntry& out) {
      e.Require("key", out.key);
      e.Require("count", out.count);
    });
  }
};

class AssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(root / "Pool");
    Resources::SetRoot(root);
    Resources::ClearCache();
  }
  void TearDown() override { Resources::ClearCache(); }
  void Write(const std::string& path, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is written out before a
    // load follows.
    std::ofstream(root / (path + ".json")) << text;
  }
  test_support::TempFolder folder;
  const std::filesystem::path root = folder.Path();
};

TEST_F(AssetsTest, LoadsOnceAndReturnsTheSameObject) {
  Write("Pool/Good", R"({"title":"pool","entries":[{"key":"Coin","count":12}],"extra":true})");
  PoolSettings* a = Resources::Load<PoolSettings>("Pool/Good");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->title, "pool");
  EXPECT_FLOAT_EQ(a->spacing, 1.5f);  // missing field keeps its default
  ASSERT_EQ(a->entries.size(), 1u);
  EXPECT_EQ(a->entries[0].count, 12);
  EXPECT_EQ(Resources::Load<PoolSettings>("Pool/Good"), a);
}

TEST_F(AssetsTest, MalformedAssetsNameTheFileAndField) {
  struct Case {
    const char* text;
    const char* field;
  };
  const Case cases[] = {
      {R"({"title": 5})", "title"},
      {R"({"entries":[{"key":"Coin","count":1},{"key":"Enemy1","count":"many"}]})", "entries[1].count"},
      {R"({"entries":[{"count":3}]})", "entries[0].key"},
      {R"({"entries": {}})", "entries"},
      {R"({"title": )", "(file)"},
  };
  int i = 0;
  for (const Case& c : cases) {
    std::string path = "Pool/Bad" + std::to_string(i++);
    Write(path, c.text);
    // Both entry points run on the same bad file, so the throwing attempt must leave nothing
    // cached for Load to return.
    try {
      Resources::LoadOrThrow<PoolSettings>(path);
      ADD_FAILURE() << c.text << " loaded";
    } catch (const AssetError& e) {
      EXPECT_EQ(e.Field(), c.field) << c.text;
      EXPECT_NE(std::string(e.what()).find(path + ".json"), std::string::npos) << e.what();
    }
    LogCapture captured;
    EXPECT_EQ(Resources::Load<PoolSettings>(path), nullptr);
    EXPECT_TRUE(captured.Contains(LogLevel::Error, c.field));
  }
  EXPECT_THROW(Resources::LoadOrThrow<PoolSettings>("Pool/Missing"), AssetError);
}

}  // namespace
}  // namespace engine
