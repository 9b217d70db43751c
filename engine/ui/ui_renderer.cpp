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
      const size_t first = out.commands.size();
      node.graphic->Emit(ScreenRectOf(frame), frame.map.scale.y, out);
      if (frame.turn.IsIdentity()) continue;
      // A turned element: each piece's centre goes where the turn takes it, and the piece turns.
      for (size_t k = first; k < out.commands.size(); ++k) {
        DrawCommand& command = out.commands[k];
        const Vec2 centre = command.dest.Center();
        const Vec2 moved = frame.turn.Apply(centre);
        command.dest.x += moved.x - centre.x;
        command.dest.y += moved.y - centre.y;
        command.rotationDeg += frame.turn.degrees;
      }
    }
  }
}

}  // namespace engine
