// Fitting the game to the window's shape. Portrait windows are fitted: the logical screen (the
// pixels the game lays out and draws in) takes the window's aspect and is never smaller than the
// 540 x 960 reference in either direction, so a taller window adds room above and below the
// layout, a wider one at the sides, and nothing is cut. Landscape windows are letterboxed: the
// game is a portrait game (the round's field is a portrait column), so the logical screen stays
// the reference and the window shows it upright between two bars. The window scales the logical
// screen to its real pixels.
#pragma once

#include <optional>
#include <string_view>

namespace app {

struct PixelSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

inline constexpr PixelSize kReferenceScreen{540, 960};

// The logical size for a window of `window` real pixels (the reference when it has no area).
PixelSize LogicalSizeFor(PixelSize window);

// "WxH" with each side 100 to 10000 pixels (the --window-size flag); nothing when malformed.
std::optional<PixelSize> ParseWindowSize(std::string_view text);

}  // namespace app
