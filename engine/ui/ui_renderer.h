// Turns the world's canvases into a draw list, once per drawn frame: controls refresh their parts
// (state tints, slider fills, input field texts), every canvas is laid out, then each shown,
// enabled graphic adds its commands. Canvases go in sorting order, and inside a canvas objects go
// in hierarchy order, a parent before its children and earlier siblings before later ones, so
// later ones are drawn on top. Keeps its lists between frames: no allocation once warmed up.
#pragma once

#include "engine/core/world.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/ui_tree.h"

namespace engine {

class UiRenderer {
 public:
  // Clears `out` and fills it with this frame's UI commands.
  void Collect(World& world, DrawList& out);

  const UiTree& Tree() const { return tree_; }

 private:
  UiTree tree_;
};

}  // namespace engine
