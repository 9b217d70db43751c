/*
 * Checks a cache that keeps generated files on disk under names carrying the program's build id.
 * FileFor gives the path, and Store hands a writer callback a partial path, then keeps or drops
 * the result by the callback's return value. Each test that stores works in a temporary folder of
 * its own.
 */
#include "engine/core/generated_cache.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/temp_folder.h"

namespace engine {
namespace {

std::string Text(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(GeneratedCache, TheBuildIdIsTheSameAtEveryCallAndNamesTheFiles) {
  const std::string id = ProgramBuildId();
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(ProgramBuildId(), id);
  GeneratedCache cache("/somewhere");
  EXPECT_EQ(cache.FileFor("art", ".bin"), std::filesystem::path("/somewhere") / ("art-" + id + ".bin"));
}

TEST(GeneratedCache, AStoredFileReplacesOtherBuildsOfTheSameNameOnly) {
  test_support::TempFolder folder;
  const std::filesystem::path dir = folder.Path() / "generated";
  std::filesystem::create_directories(dir);
  const GeneratedCache cache(dir);
  // What other builds left: of this name (to go) and of other names (to stay).
  for (const char* name : {"art-0123abcd.bin", "sound-Coin-0123abcd.wav", "art-0123abcd.wav"})
    std::ofstream(dir / name) << "old";
  const std::filesystem::path file = cache.FileFor("art", ".bin");
  ASSERT_TRUE(cache.Store(file, [](const std::filesystem::path& partial) {
    EXPECT_FALSE(std::filesystem::exists(partial.string().substr(0, partial.string().find(".partial"))));
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // callback reports success.
    std::ofstream(partial) << "new";
    return true;
  }));
  EXPECT_EQ(Text(file), "new");
  EXPECT_FALSE(std::filesystem::exists(dir / "art-0123abcd.bin"));
  EXPECT_TRUE(std::filesystem::exists(dir / "sound-Coin-0123abcd.wav"));
  EXPECT_TRUE(std::filesystem::exists(dir / "art-0123abcd.wav"));
  // Three remain: the new art file and the two old .wav files. A leftover partial would make it
  // four.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    EXPECT_EQ(entry.path().string().find(".partial"), std::string::npos) << entry.path();
    ++files;
  }
  EXPECT_EQ(files, 3);
}

TEST(GeneratedCache, AFailedWriteKeepsNothingAndTheFolderIsMadeWhenMissing) {
  test_support::TempFolder folder;
  const GeneratedCache cache(folder.Path() / "not" / "yet");
  const std::filesystem::path file = cache.FileFor("sound-Coin", ".wav");
  // The callback fails after writing "half", so Store has a real partial file to remove.
  EXPECT_FALSE(cache.Store(file, [](const std::filesystem::path& partial) {
    std::ofstream(partial) << "half";
    return false;
  }));
  EXPECT_FALSE(std::filesystem::exists(file));
  // is_empty throws on a missing folder, so this also proves that Store created both levels.
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path() / "not" / "yet"));
}

}  // namespace
}  // namespace engine
