// A text label drawn inside the element's rectangle. `fontSize` is in canvas units (the canvas
// scale turns it into pixels).
#pragma once

#include <string>

#include "engine/ui/graphic.h"

namespace engine {

class Text : public Graphic {
 public:
  std::string text;
  int fontSize = 14;
  bool bold = false;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;

  void Emit(const UiRect& dest, float pixelScale, DrawList& out) const override;
};

}  // namespace engine
