/*
 * Checks the PNG encoder by decoding its output again: Decode walks the chunks and inflates the
 * image data with zlib, and PixelAt picks single pixels from the resulting rows. Decode uses the
 * encoder's own Crc32, so that function is tested separately against the well-known check value.
 * The picture tests reuse the decoder to compare the two variants of a skin.
 */
#include "services/backend/media/png.h"
#include "services/backend/media/pictures.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace backend::media {
namespace {

// The caller must leave four bytes from at onwards. Without the cast to unsigned char, a byte
// above 0x7f could be sign-extended and overwrite the higher bits.
std::uint32_t BigEndian32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

struct DecodedPng {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string raw;  // filter byte + RGBA per row
};

// Walks the chunks (checking each CRC) and inflates the image data with zlib.
DecodedPng Decode(const std::string& png) {
  DecodedPng decoded;
  EXPECT_TRUE(IsPng(png));
  // One zlib stream may be split over several IDAT chunks, so the pieces are joined before
  // inflating.
  std::string idat;
  std::size_t at = 8;
  // A chunk takes 12 bytes besides its data: length, type and CRC, four each. The CRC covers type
  // and data but not the length.
  while (at + 12 <= png.size()) {
    const std::uint32_t length = BigEndian32(png, at);
    const std::string type = png.substr(at + 4, 4);
    const std::string data = png.substr(at + 8, length);
    EXPECT_EQ(BigEndian32(png, at + 8 + length), Crc32(type + data)) << type;
    if (type == "IHDR") {
      decoded.width = BigEndian32(data, 0);
      decoded.height = BigEndian32(data, 4);
      EXPECT_EQ(data.substr(8, 2), std::string("\x08\x06", 2));  // 8-bit RGBA
    }
    if (type == "IDAT") idat += data;
    at += 12 + length;
    if (type == "IEND") break;
  }
  EXPECT_EQ(at, png.size());
  decoded.raw.resize(static_cast<std::size_t>(decoded.height) * (1 + 4 * decoded.width));
  // uncompress takes size as the room available and writes back the bytes produced, so the later
  // comparison also catches image data that is too short.
  uLongf size = decoded.raw.size();
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(decoded.raw.data()), &size,
                       reinterpret_cast<const Bytef*>(idat.data()), idat.size()),
            Z_OK);
  EXPECT_EQ(size, decoded.raw.size());
  return decoded;
}

Rgba PixelAt(const DecodedPng& png, std::uint32_t x, std::uint32_t y) {
  // Skips one filter byte per row without undoing a filter, so it is right only for rows of filter
  // type 0. Pixel (17, 42) at width 200 starts at 42 * 801 + 1 + 68 = 33711.
  return BigEndian32(png.raw, y * (1 + 4 * png.width) + 1 + 4 * x);
}

TEST(Png, Crc32OfTheCheckString) {
  EXPECT_EQ(Crc32("123456789"), 0xcbf43926u);
}

TEST(Png, EncodesPixelsThatAStandardInflaterReadsBack) {
  // Wide enough that the data needs more than one stored block.
  const int width = 200;
  // 100 rows of 801 bytes make 80100, while a stored block holds at most 65535.
  const int height = 100;
  std::vector<Rgba> pixels(static_cast<std::size_t>(width * height));
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<Rgba>(i * 2654435761u);
  const auto decoded = Decode(EncodePng(width, height, pixels));
  ASSERT_EQ(decoded.width, 200u);
  ASSERT_EQ(decoded.height, 100u);
  EXPECT_EQ(PixelAt(decoded, 0, 0), pixels[0]);
  EXPECT_EQ(PixelAt(decoded, 199, 99), pixels.back());
  EXPECT_EQ(PixelAt(decoded, 17, 42), pixels[42 * 200 + 17]);
}

TEST(Pictures, SkinVariantsDifferOnlyInTheBackground) {
  const auto pictures = DrawSkin(*ParseColour("#3366cc"));
  const auto tile = Decode(pictures.with_background);
  const auto free = Decode(pictures.background_free);
  const std::uint32_t middle = kPictureSize / 2;
  // Alpha is the lowest byte of an Rgba value.
  EXPECT_EQ(PixelAt(free, 0, 0) & 0xff, 0u);  // transparent corner
  EXPECT_EQ(PixelAt(tile, 0, 0) & 0xff, 0xffu);
  EXPECT_EQ(PixelAt(tile, middle, middle + 20), 0x3366ccffu);  // the body in the given colour
  EXPECT_EQ(PixelAt(free, middle, middle + 20), 0x3366ccffu);
}

TEST(Pictures, ColourTexts) {
  EXPECT_TRUE(ParseColour("3366CC"));
  for (const char* text : {"", "#36c", "#3366cg", "red", "#3366cc0"})
    EXPECT_FALSE(ParseColour(text)) << text;
}

}  // namespace
}  // namespace backend::media
