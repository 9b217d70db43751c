#include "engine/ui/ui_renderer.h"

#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace engine {

void UiRenderer::Collect(World& world, DrawList& out) {
  out.Clear();
  tree_.Sync(world);
  // Controls move their parts (slider fill anchors) before the layout that places those parts.
  for (const UiTree::Node& node : tree_.Nodes()) {
    if (node.selectable && node.selectable->IsActiveAndEnabled()) node.selectable->Refresh();
  }
  tree_.Layout();
  const auto& nodes = tree_.Nodes();
  for (const UiTree::CanvasEntry& canvas : tree_.Canvases()) {
    const int end = nodes[static_cast<size_t>(canvas.root)].end;
    for (int i = canvas.root; i < end; ++i) {
      const UiTree::Node& node = nodes[static_cast<size_t>(i)];
      if (!node.graphic || !tree_.Visible(i) || !node.graphic->Enabled()) continue;
      const UiFrame& frame = tree_.Frame(i);
      node.graphic->Emit(ScreenRectOf(frame), frame.map.scale.y, out);
    }
  }
}

}  // namespace engine
