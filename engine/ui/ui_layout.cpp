/*
 * Frames are built from the top down: a root canvas or the screen gives the first, and
 * ChildFrame() derives each further one from its parent's rectangle, map and turn.
 */
#include "engine/ui/ui_layout.h"

#include "engine/input/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

UiFrame ScreenFrame() {
  return {{0, 0, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())}, {}, {}};
}

UiFrame CanvasFrame(const Canvas& canvas) {
  float s = canvas.ScaleFactor();
  return {{0, 0, static_cast<float>(Screen::Width()) / s, static_cast<float>(Screen::Height()) / s},
          {{s, s}, {0, 0}},
          {}};
}

UiFrame ChildFrame(const UiFrame& parent, const SceneObject& child, const RectTransform* rect) {
  UiFrame frame;
  frame.local = rect ? rect->LayoutIn(parent.local) : parent.local;
  Vec3 scale = child.transform.LocalScale();
  Vec2 pivot = rect ? rect->pivot : Vec2{0.5f, 0.5f};
  // Scaling keeps the pivot in place: a rectangle at x 100, 50 wide, with pivot 0.5 scales about
  // 125, so at scale 2 it spans 75 to 175.
  Vec2 about{frame.local.x + frame.local.w * pivot.x, frame.local.y + frame.local.h * pivot.y};
  if (scale.x == 1 && scale.y == 1)
    frame.map = parent.map;
  else
    frame.map = parent.map.ScaledAbout(about, {scale.x, scale.y});
  frame.turn = parent.turn;
  // A turn about +z is counter-clockwise as seen on the screen; the UI's turns are clockwise.
  if (const float z = child.transform.LocalEulerZ(); z != 0)
    frame.turn = parent.turn.TurnedAbout(frame.map.Apply(about), -z);
  return frame;
}

UiFrame ResolveFrame(const SceneObject& object) {
  // A canvas that is not a root falls through and is laid out like any child.
  if (const Canvas* canvas = object.GetComponent<Canvas>(); canvas && canvas->IsRoot())
    return CanvasFrame(*canvas);
  UiFrame parent = object.Parent() ? ResolveFrame(*object.Parent()) : ScreenFrame();
  return ChildFrame(parent, object, object.GetComponent<RectTransform>());
}

}  // namespace engine
