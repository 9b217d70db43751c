/*
 * Sync() flattens the canvases' object trees into one node list, Layout() fills the frame and
 * visibility arrays that share its indices, and Raycast() and ControlFor() read the result. Nodes
 * hold raw pointers into the world, so Sync() must come before Layout() once the structure has
 * changed. Parents precede their children and each subtree is one unbroken run, which lets simple
 * index loops replace recursion.
 */
#include "engine/ui/ui_tree.h"

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace engine {

UiTree::UiTree() {
  nodes_.reserve(256);
  canvases_.reserve(16);
  frames_.reserve(256);
  visible_.reserve(256);
}

void UiTree::Sync(World& world) {
  if (version_ == world.StructureVersion()) return;
  Rebuild(world);
  version_ = world.StructureVersion();
}

void UiTree::Rebuild(World& world) {
  nodes_.clear();
  canvases_.clear();
  const auto& components = world.ComponentsInOrder();
  int sceneOrder = 0;
  for (Component* c : components) {
    auto* canvas = dynamic_cast<Canvas*>(c);
    // Only roots start a list; canvases nested under them are reached as ordinary nodes by
    // AddSubtree().
    if (!canvas || canvas->Object().IsPendingDestroy() || !canvas->IsRoot()) continue;
    canvases_.push_back({static_cast<int>(nodes_.size()), sceneOrder++});
    AddSubtree(canvas->Object(), -1, canvas);
  }
  // Keeps both arrays as long as the node list; their contents mean nothing until the next
  // Layout().
  frames_.resize(nodes_.size());
  visible_.resize(nodes_.size());
}

void UiTree::AddSubtree(SceneObject& object, int parent, Canvas* canvas) {
  // An index is kept, not a reference, because the recursive calls may reallocate the list.
  int index = static_cast<int>(nodes_.size());
  Node node;
  node.object = &object;
  node.rect = object.GetComponent<RectTransform>();
  node.graphic = object.GetComponent<Graphic>();
  node.selectable = object.GetComponent<Selectable>();
  node.canvas = canvas;
  node.parent = parent;
  nodes_.push_back(node);
  for (size_t i = 0; i < object.ChildCount(); ++i)
    AddSubtree(object.Child(i), index, nullptr);
  // Known only once the descendants are in. A root with children A and B, where A has one child,
  // gives indices 0, 1, 3 and 2 for that child; the root's end is 4 and A's is 3.
  nodes_[static_cast<size_t>(index)].end = static_cast<int>(nodes_.size());
}

void UiTree::Layout() {
  // Stable insertion sort by sorting order: few canvases, no allocation.
  for (size_t i = 1; i < canvases_.size(); ++i) {
    // A copy, since shifting entries overwrites this slot.
    CanvasEntry entry = canvases_[i];
    auto before = [&](const CanvasEntry& other) {
      int a = nodes_[static_cast<size_t>(entry.root)].canvas->sortingOrder;
      int b = nodes_[static_cast<size_t>(other.root)].canvas->sortingOrder;
      // Scene order settles ties: orders 5, 0, 5 become 0, then the first 5, then the second.
      return a < b || (a == b && entry.sceneOrder < other.sceneOrder);
    };
    size_t j = i;
    while (j > 0 && before(canvases_[j - 1])) {
      canvases_[j] = canvases_[j - 1];
      --j;
    }
    canvases_[j] = entry;
  }

  for (const CanvasEntry& entry : canvases_) {
    const size_t root = static_cast<size_t>(entry.root);
    const Node& rootNode = nodes_[root];
    const size_t end = static_cast<size_t>(rootNode.end);
    bool shown = rootNode.canvas->IsActiveAndEnabled() && !rootNode.object->IsPendingDestroy();
    if (!shown) {
      // The whole run is cleared, as flags from an earlier layout would otherwise still count; the
      // frames are left stale, so check visibility before using one.
      for (size_t i = root; i < end; ++i)
        visible_[i] = 0;
      continue;
    }
    frames_[root] = CanvasFrame(*rootNode.canvas);
    visible_[root] = 1;
    if (rootNode.rect) rootNode.rect->lastScreenRect_ = ScreenRectOf(frames_[root]);
    for (size_t i = root + 1; i < end; ++i) {
      const Node& node = nodes_[i];
      const size_t parent = static_cast<size_t>(node.parent);
      // The parent was handled earlier in this loop, so hiding one object hides everything below
      // it.
      if (!visible_[parent] || !node.object->ActiveSelf() || node.object->IsPendingDestroy()) {
        visible_[i] = 0;
        continue;
      }
      visible_[i] = 1;
      frames_[i] = ChildFrame(frames_[parent], *node.object, node.rect);
      if (node.rect) node.rect->lastScreenRect_ = ScreenRectOf(frames_[i]);
    }
  }
}

int UiTree::Raycast(Vec2 point) const {
  // Walks canvases and nodes from last drawn to first, so the first hit is the topmost.
  for (size_t c = canvases_.size(); c-- > 0;) {
    const Node& rootNode = nodes_[static_cast<size_t>(canvases_[c].root)];
    for (int i = rootNode.end - 1; i >= canvases_[c].root; --i) {
      const Node& node = nodes_[static_cast<size_t>(i)];
      if (!visible_[static_cast<size_t>(i)] || !node.graphic) continue;
      if (!node.graphic->raycastTarget || !node.graphic->Enabled()) continue;
      if (ScreenRect(i).Contains(point)) return i;
    }
  }
  return -1;
}

Selectable* UiTree::ControlFor(int node) const {
  for (int i = node; i >= 0; i = nodes_[static_cast<size_t>(i)].parent) {
    Selectable* s = nodes_[static_cast<size_t>(i)].selectable;
    // A disabled control is passed over for one further up, but one merely not interactable is
    // still returned and keeps the touch.
    if (s && s->IsActiveAndEnabled()) return s;
  }
  return nullptr;
}

}  // namespace engine
