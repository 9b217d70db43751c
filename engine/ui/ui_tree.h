// The UI of a world as flat lists: every root canvas with its objects in hierarchy order, the
// frame of each after layout, and which are shown. Rebuilt only when the world's structure
// changes; laid out again on every Layout() call. Draw order is canvases by sorting order, then
// nodes in list order; hit testing walks the same lists backwards.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/ui_layout.h"

namespace engine {

class Canvas;
class Graphic;
class RectTransform;
class Selectable;

class UiTree {
 public:
  struct Node {
    SceneObject* object = nullptr;
    RectTransform* rect = nullptr;     // null: covers its parent
    Graphic* graphic = nullptr;        // the object's graphic, if any
    Selectable* selectable = nullptr;  // the object's control, if any
    Canvas* canvas = nullptr;          // set on canvas roots only
    int parent = -1;                   // node index; -1 for a canvas root
    int end = 0;                       // one past this node's last descendant
  };
  struct CanvasEntry {
    int root = 0;        // node index of the canvas's own object
    int sceneOrder = 0;  // tie-breaker for equal sorting orders
  };

  UiTree();

  // Picks up structure changes (cheap when there are none).
  void Sync(World& world);
  // Works out every node's frame and visibility from the current values.
  void Layout();

  const std::vector<Node>& Nodes() const { return nodes_; }
  // Canvases in drawing order (after Layout).
  const std::vector<CanvasEntry>& Canvases() const { return canvases_; }
  bool Visible(int node) const { return visible_[static_cast<size_t>(node)] != 0; }
  UiRect ScreenRect(int node) const { return ScreenRectOf(frames_[static_cast<size_t>(node)]); }
  const UiFrame& Frame(int node) const { return frames_[static_cast<size_t>(node)]; }

  // The topmost shown, enabled raycast-target graphic under `point`, or -1.
  int Raycast(Vec2 point) const;
  // The control a touch on `node` goes to: the nearest active, enabled one at or above it.
  Selectable* ControlFor(int node) const;

 private:
  void Rebuild(World& world);
  void AddSubtree(SceneObject& object, int parent, Canvas* canvas);

  uint64_t version_ = 0;
  std::vector<Node> nodes_;
  std::vector<CanvasEntry> canvases_;
  std::vector<UiFrame> frames_;
  std::vector<uint8_t> visible_;
};

}  // namespace engine
