// The size of the drawing area in logical pixels, as the window layer set it. Touch positions,
// UI rectangles and draw commands all use these pixels: x to the right, y down, (0, 0) at the
// top-left corner.
#pragma once

namespace engine {

class Screen {
 public:
  static constexpr int kDefaultWidth = 540;
  static constexpr int kDefaultHeight = 960;

  static int Width();
  static int Height();
  // Called by the window layer on start-up and whenever the logical size changes.
  static void SetSize(int width, int height);
};

}  // namespace engine
