// A texture (by key) drawn over the element's rectangle. `uvRect` picks the part of the texture
// shown, as fractions with y down; moving its x or y scrolls the picture, and parts past 0..1
// repeat the texture.
#pragma once

#include <string>

#include "engine/ui/graphic.h"

namespace engine {

class RawImage : public Graphic {
 public:
  std::string texture;
  UiRect uvRect{0, 0, 1, 1};

  void Emit(const UiRect& dest, float pixelScale, DrawList& out) const override;
};

}  // namespace engine
