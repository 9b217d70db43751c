/*
 * Computes an element's rectangle from its parent's, handling x and y with the same arithmetic.
 */
#include "engine/ui/rect_transform.h"

#include "engine/ui/ui_layout.h"

namespace engine {

void RectTransform::StretchToParent() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  anchoredPosition = {0, 0};
  sizeDelta = {0, 0};
}

UiRect RectTransform::LayoutIn(const UiRect& parent) const {
  auto axis = [](float start, float length, float aMin, float aMax, float pivotAt, float position,
                 float delta, float& outStart, float& outLength) {
    float from = start + aMin * length;
    float to = start + aMax * length;
    // A negative delta insets a stretched element: a span of 540 with delta -40 gives 500.
    outLength = (to - from) + delta;
    float pivotPoint = from + (to - from) * pivotAt + position;
    // For a parent 0 to 540, anchors and pivot 0.5, position 10 and delta 200, the pivot lands at
    // 280 and the start at 180.
    outStart = pivotPoint - outLength * pivotAt;
  };
  UiRect r;
  axis(parent.x, parent.w, anchorMin.x, anchorMax.x, pivot.x, anchoredPosition.x, sizeDelta.x, r.x, r.w);
  axis(parent.y, parent.h, anchorMin.y, anchorMax.y, pivot.y, anchoredPosition.y, sizeDelta.y, r.y, r.h);
  return r;
}

UiRect RectTransform::ScreenRect() const {
  return ScreenRectOf(ResolveFrame(Object()));
}

}  // namespace engine
