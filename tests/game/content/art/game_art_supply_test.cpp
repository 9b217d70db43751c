// The game's pictures kept between starts: painted once per build, read back afterwards, and
// painted again when the kept file is damaged.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/generated_cache.h"
#include "game/content/art/game_art.h"
#include "support/temp_folder.h"

namespace {

using engine::art::ArtBook;

std::string Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool SamePictures(const ArtBook& a, const ArtBook& b) {
  if (a.Images().size() != b.Images().size()) return false;
  for (size_t i = 0; i < a.Images().size(); ++i)
    if (a.Images()[i].key != b.Images()[i].key || !(a.Images()[i].image == b.Images()[i].image)) return false;
  return true;
}

TEST(GameArtSupply, PaintsOnceKeepsThePicturesAndReadsThemBackUntilTheFileIsDamaged) {
  test_support::TempFolder folder;
  const engine::GeneratedCache cache(folder.Path());
  const std::filesystem::path file = cache.FileFor("art", ".bin");

  // Nothing kept: painted, and kept.
  game::art::GameArtSupply first(&cache);
  const auto shapes = first.Shapes();
  ASSERT_TRUE(std::filesystem::exists(file));
  const ArtBook painted = first.Take();
  ASSERT_EQ(shapes.size(), painted.Images().size());
  EXPECT_GT(shapes.size(), 20u);
  const auto kept = engine::art::ReadArtBook(file);
  ASSERT_TRUE(kept);
  EXPECT_TRUE(SamePictures(*kept, painted));

  // Kept: read back, not painted (a pixel changed in the file shows in what comes back).
  std::string bytes = Bytes(file);
  bytes[bytes.size() - 1] = static_cast<char>(bytes.back() ^ 0x5a);
  std::ofstream(file, std::ios::binary) << bytes;
  game::art::GameArtSupply second(&cache);
  const auto shapesAgain = second.Shapes();
  ASSERT_EQ(shapesAgain.size(), shapes.size());
  for (size_t i = 0; i < shapes.size(); ++i) {
    EXPECT_EQ(shapesAgain[i].key, shapes[i].key);
    EXPECT_EQ(shapesAgain[i].width, shapes[i].width);
  }
  const ArtBook read = second.Take();
  EXPECT_FALSE(SamePictures(read, painted));
  EXPECT_EQ(read.Images().back().image.Data()[read.Images().back().image.ByteSize() - 1],
            static_cast<std::uint8_t>(bytes.back()));

  // Damaged (cut short): painted again, and the file replaced.
  std::ofstream(file, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  game::art::GameArtSupply third(&cache);
  EXPECT_TRUE(SamePictures(third.Take(), painted));
  const auto replaced = engine::art::ReadArtBook(file);
  ASSERT_TRUE(replaced);
  EXPECT_TRUE(SamePictures(*replaced, painted));
}

}  // namespace
