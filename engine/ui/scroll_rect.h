// A vertical scroll view: `content` (anchored to the top edge of `viewport`) moves up and down
// inside the viewport with the mouse wheel over it or a drag that starts on it, within its height.
// The UI draws without clipping, so a row of the content (a child hanging from its top edge) is
// shown only while it lies wholly inside the viewport.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class ScrollRect : public Component {
 public:
  Ref<RectTransform> viewport;
  Ref<RectTransform> content;
  float wheelStep = 48;  // canvas units per wheel step

  // How far the content is scrolled (canvas units from the top), and the most it can be.
  float Offset() const { return offset_; }
  float MaxOffset() const;
  void ScrollTo(float offset);

  void EveryFrame() override;

 private:
  float ViewportHeight() const;  // canvas units
  float UnitsPerPixel() const;
  void Apply();

  float offset_ = 0;
  int dragFinger_ = -1;
};

}  // namespace engine
