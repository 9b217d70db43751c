/*
 * Adds one text command per label, or none when the text is empty, fully transparent or without
 * size.
 */
#include "engine/ui/text.h"

namespace engine {

void Text::Emit(const UiRect& dest, float pixelScale, DrawList& out) const {
  if (text.empty() || DrawColor().a <= 0 || fontSize <= 0) return;
  DrawCommand c = Command(DrawKind::Text, dest, pixelScale);
  c.text = text;
  c.textStyle = {static_cast<float>(fontSize) * pixelScale, bold, alignment, wrap};
  out.commands.push_back(c);
}

}  // namespace engine
