// How a text label looks: face, pixel size, colour and where it sits inside its box.
#pragma once

#include "engine/render/gfx/types.h"

namespace engine {

enum class FontFace { Regular, Bold };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct TextStyle {
  FontFace face = FontFace::Regular;
  int pixel_size = 24;
  Rgba8 color = colors::kWhite;
  HAlign h_align = HAlign::Center;
  VAlign v_align = VAlign::Middle;
  // Break lines at word boundaries to fit the box width ('\n' always breaks a line).
  bool wrap = false;
};

}  // namespace engine
