/*
 * Tells whether a canvas heads its own tree and how many screen pixels one canvas unit covers.
 */
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/input/screen.h"

namespace engine {

bool Canvas::IsRoot() const {
  for (const SceneObject* o = Object().Parent(); o; o = o->Parent())
    if (o->GetComponent<Canvas>()) return false;
  return true;
}

float Canvas::ScaleFactor() const {
  const CanvasScaler* scaler = Object().GetComponent<CanvasScaler>();
  if (!scaler || !scaler->Enabled()) return 1;
  return scaler->ScaleFactorFor({static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())});
}

float CanvasScaler::ScaleFactorFor(Vec2 screenSize) const {
  float factor = scaleFactor;
  if (uiScaleMode == ScaleMode::ScaleWithScreenSize) {
    // Both the divisions and the logarithms below need positive sizes.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenSize.x <= 0 || screenSize.y <= 0)
      return 1;
    float logWidth = std::log2(screenSize.x / referenceResolution.x);
    float logHeight = std::log2(screenSize.y / referenceResolution.y);
    // With reference 540 by 960, a 1080 by 3840 screen and match 0.5, the logs are 1 and 2, so the
    // factor is 2 to the 1.5, about 2.83.
    factor = std::exp2(Lerp(logWidth, logHeight, Clamp01(matchWidthOrHeight)));
  }
  return factor > 0 ? factor : 1;
}

}  // namespace engine
