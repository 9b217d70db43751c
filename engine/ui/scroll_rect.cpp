/*
 * Each frame, wheel and drag input adjusts one offset in canvas units, which ScrollTo() clamps and
 * Apply() turns into the content's position and its rows' active state. Touch and rectangle
 * positions are in pixels, so they pass through UnitsPerPixel() first.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"

namespace engine {

float ScrollRect::UnitsPerPixel() const {
  const Canvas* canvas = Object().GetComponentInParent<Canvas>();
  const float scale = canvas ? canvas->ScaleFactor() : 1;
  // At scale 2 a pixel is half a unit; a scale of zero or less falls back to 1 to avoid dividing
  // by it.
  return scale > 0 ? 1 / scale : 1;
}

float ScrollRect::ViewportHeight() const {
  const RectTransform* view = viewport.Get();
  return view ? view->ScreenRect().h * UnitsPerPixel() : 0;
}

float ScrollRect::MaxOffset() const {
  const RectTransform* area = content.Get();
  // Content 900 high in a 300 viewport scrolls up to 600; shorter content gives 0, which keeps the
  // clamp range in ScrollTo() valid.
  return area ? std::max(0.0f, area->sizeDelta.y - ViewportHeight()) : 0;
}

void ScrollRect::ScrollTo(float offset) {
  offset_ = std::clamp(offset, 0.0f, MaxOffset());
  Apply();
}

void ScrollRect::EveryFrame() {
  const RectTransform* view = viewport.Get();
  if (!view || !content.Get()) return;
  const UiRect area = view->ScreenRect();
  float offset = offset_;
  if (Input::mouseScrollDelta() != 0 && area.Contains(Input::mousePosition()))
    offset += Input::mouseScrollDelta() * wheelStep;
  for (const Touch& touch : Input::Touches()) {
    // One finger drags at a time: others are ignored until this one ends.
    if (touch.phase == TouchPhase::Began && dragFinger_ < 0 && area.Contains(touch.position))
      dragFinger_ = touch.fingerId;
    if (touch.fingerId != dragFinger_) continue;
    // Dragging up shows what lies further down.
    offset -= touch.deltaPosition.y * UnitsPerPixel();
    if (IsTouchOver(touch.phase)) dragFinger_ = -1;
  }
  // Frees the drag when its finger is gone from the list without an ending phase seen here;
  // otherwise no new drag could start.
  if (dragFinger_ >= 0 && std::none_of(Input::Touches().begin(), Input::Touches().end(),
                                       [this](const Touch& t) { return t.fingerId == dragFinger_; }))
    dragFinger_ = -1;
  // Runs even without input, so changes in content height or rows are picked up.
  ScrollTo(offset);
}

void ScrollRect::Apply() {
  RectTransform* area = content.Get();
  if (!area) return;
  area->anchoredPosition.y = -offset_;
  const float shownFrom = offset_;
  const float shownTo = offset_ + ViewportHeight() + 0.5f;
  SceneObject& holder = area->Object();
  for (size_t i = 0; i < holder.ChildCount(); ++i) {
    SceneObject& child = holder.Child(i);
    const RectTransform* row = child.GetComponent<RectTransform>();
    if (!row) continue;
    const float top = row->anchoredPosition.y - row->sizeDelta.y * row->pivot.y;
    // The half unit absorbs rounding. At offset 100 with a 300 viewport, a row spanning 380 to 430
    // passes 400.5 and is hidden.
    const bool inside = top >= shownFrom - 0.5f && top + row->sizeDelta.y <= shownTo;
    if (child.ActiveSelf() != inside) child.SetActive(inside);
  }
}

}  // namespace engine
