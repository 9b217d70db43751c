// Layout steps shared by the frame's layout pass (UiTree) and on-demand queries: the frame of a
// canvas, the frame of a child inside its parent's, and the frame of any object worked out up
// its chain of parents.
#pragma once

#include "engine/core/scene_object.h"
#include "engine/ui/ui_rect.h"

namespace engine {

class Canvas;
class RectTransform;

// An element's rectangle in its own layout space (canvas units) and the map from that space to
// the screen.
struct UiFrame {
  UiRect local;
  UiMap map;
  UiTurn turn;  // the element's rotation and its parents', applied after `map`
};

inline UiRect ScreenRectOf(const UiFrame& frame) {
  return frame.map.Apply(frame.local);
}

// The whole screen, one unit per pixel (for objects outside any canvas).
UiFrame ScreenFrame();
// A root canvas covers the screen; its units are screen pixels divided by its scale factor.
UiFrame CanvasFrame(const Canvas& canvas);
// `child` (with its RectTransform, or none: then it covers its parent) inside `parent`.
UiFrame ChildFrame(const UiFrame& parent, const SceneObject& child, const RectTransform* rect);
// Walks up from `object` to its root canvas (or the screen) and back down.
UiFrame ResolveFrame(const SceneObject& object);

}  // namespace engine
