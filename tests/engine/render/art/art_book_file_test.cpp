/*
 * Checks that a book of pictures written to disk reads back unchanged, and that both readers
 * refuse files in another form. TwoPictures supplies the sample book, which WriteArtBook puts in a
 * temporary folder. The full reader and the shapes-only reader are then held to what went in.
 */
#include "engine/render/art/art_book_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_folder.h"

namespace engine::art {
namespace {

// The pictures differ in size, and the odd pixel sits in the last corner of a 3 x 2 image, so
// mixed-up axes or a shifted row would show. Only the panel is given slice insets.
ArtBook TwoPictures() {
  ArtBook book;
  Bitmap dot(3, 2, {10, 20, 30, 255});
  dot.Set(2, 1, {200, 100, 50, 128});
  book.Add("dot", std::move(dot));
  book.Add("panel", Bitmap(5, 4, {1, 2, 3, 4}), {1, 2, 1, 2});
  return book;
}

std::string Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  // The unnamed stream closes at the end of the statement, so the bytes are on disk before a
  // reader opens the file. Opening also truncates, so a short case keeps no tail of a longer one.
  std::ofstream(file, std::ios::binary) << bytes;
}

TEST(ArtBookFile, PicturesAndTheirShapesComeBackAsWritten) {
  test_support::TempFolder folder;
  const auto file = folder.Path() / "art.bin";
  const ArtBook book = TwoPictures();
  ASSERT_TRUE(WriteArtBook(file, book));
  const std::optional<ArtBook> back = ReadArtBook(file);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->Images().size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(back->Images()[i].key, book.Images()[i].key);
    EXPECT_EQ(back->Images()[i].image, book.Images()[i].image);
    EXPECT_EQ(back->Images()[i].slice, book.Images()[i].slice);
  }
  const auto shapes = ReadArtBookShapes(file);
  ASSERT_TRUE(shapes);
  ASSERT_EQ(shapes->size(), 2u);
  EXPECT_EQ((*shapes)[1].key, "panel");
  EXPECT_EQ((*shapes)[1].width, 5);
  EXPECT_EQ((*shapes)[1].height, 4);
  EXPECT_EQ((*shapes)[1].slice, (Insets{1, 2, 1, 2}));
  const auto fromBook = ShapesOf(book);
  ASSERT_EQ(fromBook.size(), 2u);
  EXPECT_EQ(fromBook[0].key, "dot");
  EXPECT_EQ(fromBook[0].width, 3);
}

TEST(ArtBookFile, AFileItDidNotWriteIsRefused) {
  test_support::TempFolder folder;
  const auto good = folder.Path() / "good.bin";
  ASSERT_TRUE(WriteArtBook(good, TwoPictures()));
  const std::string bytes = Bytes(good);
  // The count case swaps bytes 8 to 11 for ff ff ff 7f, which is 2147483647 in little-endian
  // order, and leaves the rest intact.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"another format", "PNG" + bytes.substr(3)},
      {"cut inside the last picture", bytes.substr(0, bytes.size() - 1)},
      {"cut inside a description", bytes.substr(0, 20)},
      {"something after the last picture", bytes + "x"},
      {"a count beyond any book", bytes.substr(0, 8) + std::string("\xff\xff\xff\x7f", 4) + bytes.substr(12)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto file = folder.Path() / "bad.bin";
    WriteBytes(file, c.bytes);
    EXPECT_FALSE(ReadArtBook(file));
    EXPECT_FALSE(ReadArtBookShapes(file));
  }
  EXPECT_FALSE(ReadArtBook(folder.Path() / "missing.bin"));
}

}  // namespace
}  // namespace engine::art
