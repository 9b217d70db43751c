// The pictures the service draws itself: a skin in a given colour (with and without its background
// tile) and a profile picture per player.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace backend::media {

inline constexpr int kPictureSize = 128;

struct Colour {
  std::uint8_t r = 0, g = 0, b = 0;
};

// "#rrggbb" or "rrggbb" (either case).
std::optional<Colour> ParseColour(std::string_view text);

struct SkinPictures {
  std::string with_background;  // PNG: the character on a square tile
  std::string background_free;  // PNG: the character on transparent pixels
};

SkinPictures DrawSkin(Colour colour);
// A coloured disc whose colour follows from the id, so every player gets a stable picture.
std::string DrawAvatar(std::int64_t user_id);

}  // namespace backend::media
