/*
 * Draws a round character pixel by pixel into an RGBA buffer and encodes it as PNG. DrawSkin and
 * DrawAvatar choose the colours and share DrawCharacter for the shape. ParseColour stands apart
 * and turns colour text into the Colour that DrawSkin takes.
 */
#include "services/backend/media/pictures.h"

#include "services/backend/media/png.h"

#include <vector>

namespace backend::media {
namespace {

Rgba Pack(Colour c, std::uint8_t alpha = 255) {
  return (static_cast<Rgba>(c.r) << 24) | (static_cast<Rgba>(c.g) << 16) | (static_cast<Rgba>(c.b) << 8) |
         alpha;
}

// Integer weighted mean, rounded down, for percentages from 0 to 100: 200 mixed with 45 percent
// black gives 200 * 55 / 100 = 110.
Colour Mix(Colour a, Colour b, int percent_of_b) {
  auto channel = [&](std::uint8_t x, std::uint8_t y) {
    return static_cast<std::uint8_t>((x * (100 - percent_of_b) + y * percent_of_b) / 100);
  };
  return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Comparing squares avoids a root; points exactly on the radius count as inside.
bool Inside(int x, int y, int cx, int cy, int radius) {
  const int dx = x - cx;
  const int dy = y - cy;
  return dx * dx + dy * dy <= radius * radius;
}

// A round character with an outline and two eyes, centred in the square.
std::vector<Rgba> DrawCharacter(Colour body, std::optional<Colour> tile) {
  constexpr int n = kPictureSize;
  constexpr int centre = n / 2;
  const Colour outline = Mix(body, {0, 0, 0}, 45);
  const Colour white{255, 255, 255};
  // Without a tile the pixels start as 0, which is fully transparent because alpha is the lowest
  // byte.
  std::vector<Rgba> pixels(static_cast<std::size_t>(n * n), tile ? Pack(*tile) : 0u);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      Rgba& pixel = pixels[static_cast<std::size_t>(y * n + x)];
      // Later tests paint over earlier ones, so their order matters: the body of radius 43 leaves
      // a 5-pixel ring of the outline disc, and each pupil covers part of its white.
      if (Inside(x, y, centre, centre, 48)) pixel = Pack(outline);
      if (Inside(x, y, centre, centre, 43)) pixel = Pack(body);
      for (int eye_x : {centre - 15, centre + 15}) {
        if (Inside(x, y, eye_x, centre - 10, 9)) pixel = Pack(white);
        if (Inside(x, y, eye_x + 2, centre - 9, 4)) pixel = Pack(outline);
      }
    }
  }
  return pixels;
}

}  // namespace

// One leading '#' is optional, and exactly six hex digits must follow: "#ff8000" gives 255, 128,
// 0, while "#fff" gives nothing.
std::optional<Colour> ParseColour(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 6) return std::nullopt;
  std::uint8_t channels[3] = {};
  for (int i = 0; i < 3; ++i) {
    const int high = HexDigit(text[static_cast<std::size_t>(2 * i)]);
    const int low = HexDigit(text[static_cast<std::size_t>(2 * i + 1)]);
    if (high < 0 || low < 0) return std::nullopt;
    channels[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return Colour{channels[0], channels[1], channels[2]};
}

SkinPictures DrawSkin(Colour colour) {
  const Colour tile = Mix(colour, {255, 255, 255}, 80);
  return {EncodePng(kPictureSize, kPictureSize, DrawCharacter(colour, tile)),
          EncodePng(kPictureSize, kPictureSize, DrawCharacter(colour, std::nullopt))};
}

std::string DrawAvatar(std::int64_t user_id) {
  // Spread consecutive ids over clearly different hues.
  const auto seed = static_cast<std::uint32_t>(user_id) * 2654435761u;
  // The unsigned product wraps, and each channel lands in 64 to 223. Id 1 gives 222, 87, 153.
  const Colour colour{static_cast<std::uint8_t>(64 + (seed >> 24) % 160),
                      static_cast<std::uint8_t>(64 + (seed >> 16) % 160),
                      static_cast<std::uint8_t>(64 + (seed >> 8) % 160)};
  return EncodePng(kPictureSize, kPictureSize, DrawCharacter(colour, Mix(colour, {255, 255, 255}, 70)));
}

}  // namespace backend::media
