// Decoding PNG bytes that came over the network: the header's size is checked before decoding.
#include "engine/render/gfx/png_decode.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace engine {
namespace {

// Encodes by saving to a temporary file and reading it back. The process id in the name keeps test
// processes running side by side apart, and the file is removed once it has been read.
std::vector<std::byte> PngOf(const Bitmap& image) {
  const auto file =
      std::filesystem::temp_directory_path() / ("png-decode-" + std::to_string(::getpid()) + ".png");
  EXPECT_TRUE(SavePng(image, file));
  std::ifstream in(file, std::ios::binary);
  std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(file);
  std::vector<std::byte> bytes(chars.size());
  for (std::size_t i = 0; i < chars.size(); ++i)
    bytes[i] = static_cast<std::byte>(chars[i]);
  return bytes;
}

TEST(PngDecode, DecodesWhatWasSaved) {
  Bitmap image(3, 2, {10, 20, 30, 255});
  // One pixel with other colours and alpha 128 shows that position and transparency survive.
  image.Set(2, 1, {250, 0, 0, 128});
  std::string reason;
  const std::optional<Bitmap> decoded = DecodePng(PngOf(image), {}, reason);
  ASSERT_TRUE(decoded) << reason;
  EXPECT_EQ(*decoded, image);
  const std::optional<PngSize> size = ReadPngSize(PngOf(image));
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 3);
  EXPECT_EQ(size->height, 2);
}

TEST(PngDecode, RefusesPicturesOverTheLimitAndBytesThatAreNoPng) {
  const std::vector<std::byte> wide = PngOf(Bitmap(40, 10));
  std::vector<std::byte> claimsHuge = PngOf(Bitmap(4, 4));
  // A PNG has an 8-byte signature, then 4 bytes of length and 4 of type, so the big-endian width
  // starts at byte 16. The 4 becomes 0x00100004, or 1048580. The header checksum no longer
  // matches, yet the size must be the reason given.
  claimsHuge[16] = std::byte{0x00};
  claimsHuge[17] = std::byte{0x10};  // a width of about a million pixels
  std::vector<std::byte> truncated = PngOf(Bitmap(8, 8));
  // Signature and header chunk take 33 bytes. Cutting at 30 keeps the readable 8 x 8 size, so the
  // limit passes and the decoding itself has to fail.
  truncated.resize(30);
  const std::vector<std::byte> text = {std::byte{'G'}, std::byte{'I'}, std::byte{'F'}, std::byte{'8'}};
  const struct {
    const char* what;
    std::vector<std::byte> bytes;
    const char* reason;
  } cases[] = {{"too wide", wide, "larger than 32 x 32"},
               {"a header claiming a huge picture", claimsHuge, "larger than 32 x 32"},
               {"truncated", truncated, "unreadable PNG"},
               {"another format", text, "not a PNG"},
               {"nothing", {}, "not a PNG"}};
  for (const auto& c : cases) {
    std::string reason;
    // Both sides are limited to 32, so 40 x 10 is refused for its width alone.
    EXPECT_FALSE(DecodePng(c.bytes, {32, 32}, reason)) << c.what;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
  }
}

}  // namespace
}  // namespace engine
