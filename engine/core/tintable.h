// Something with a colour that animations and effects may change: sprite renderers, UI images,
// text labels. Lets an animator tint whatever its object shows without knowing its kind.
#pragma once

#include "engine/core/math.h"

namespace engine {

class Tintable {
 public:
  virtual ~Tintable() = default;
  virtual Color Tint() const = 0;
  virtual void SetTint(Color color) = 0;
};

}  // namespace engine
