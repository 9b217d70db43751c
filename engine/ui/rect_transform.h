// Where a UI element sits inside its parent's rectangle.
//
// Conventions (all of the UI): y points DOWN. Anchors and pivot are fractions of the parent's
// rectangle with (0, 0) its top-left corner and (1, 1) its bottom-right corner. anchoredPosition
// and sizeDelta are in canvas units (reference pixels; the canvas scaler turns them into screen
// pixels), +y moving the element down.
//
// Per axis: the anchors mark a span of the parent (a point when min == max); the element's size
// is that span plus sizeDelta; its pivot sits at the anchors' pivot-weighted point plus
// anchoredPosition. So a centred 200 x 80 button is anchors (0.5, 0.5), pivot (0.5, 0.5),
// sizeDelta (200, 80); a full-screen panel is anchors (0, 0)-(1, 1) with sizeDelta (0, 0).
//
// The object's Transform local scale (x, y) scales the element and its children about the pivot;
// Transform position and rotation play no part in UI layout.
#pragma once

#include "engine/core/component.h"
#include "engine/ui/ui_rect.h"

namespace engine {

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};

  // Anchors on all four corners of the parent with no offsets: the element covers its parent.
  void StretchToParent();
  void SetAnchors(Vec2 min, Vec2 max) {
    anchorMin = min;
    anchorMax = max;
  }

  // The element's rectangle inside `parent`, both in the parent's layout space (canvas units).
  UiRect LayoutIn(const UiRect& parent) const;

  // Screen rectangle worked out now from the canvas down (for code outside the frame's layout).
  UiRect ScreenRect() const;
  // The screen rectangle as of the last layout pass (event routing or draw collection).
  const UiRect& LastScreenRect() const { return lastScreenRect_; }

 private:
  friend class UiTree;
  UiRect lastScreenRect_{};
};

}  // namespace engine
