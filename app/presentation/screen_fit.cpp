/*
 * Works out the logical screen size that suits a window's shape, and reads a window size from flag
 * text; neither function keeps state.
 */
#include "app/presentation/screen_fit.h"

#include <charconv>
#include <cmath>

namespace app {

PixelSize LogicalSizeFor(PixelSize window) {
  if (window.width <= 0 || window.height <= 0) return kReferenceScreen;
  const double aspect = static_cast<double>(window.width) / window.height;
  if (aspect > 1) return kReferenceScreen;  // landscape: letterboxed
  const double reference = static_cast<double>(kReferenceScreen.width) / kReferenceScreen.height;
  // 1080x2400 has aspect 0.45, under the reference's 0.5625, so the height grows: 540 / 0.45 gives
  // 540x1200. 768x1024 (0.75) takes the last line instead: 720x960.
  if (aspect < reference)  // taller than the reference: keep its width
    return {kReferenceScreen.width, static_cast<int>(std::lround(kReferenceScreen.width / aspect))};
  return {static_cast<int>(std::lround(kReferenceScreen.height * aspect)), kReferenceScreen.height};
}

std::optional<PixelSize> ParseWindowSize(std::string_view text) {
  const auto x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const auto side = [](std::string_view digits) -> std::optional<int> {
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first character that is no digit, so the end check turns down
    // "960px" and a second "x".
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    if (value < 100 || value > 10000) return std::nullopt;
    return value;
  };
  const auto width = side(text.substr(0, x));
  const auto height = side(text.substr(x + 1));
  if (!width || !height) return std::nullopt;
  return PixelSize{*width, *height};
}

}  // namespace app
