/*
 * Provides a PaintIcons step that leaves the given book unchanged.
 */
#include "engine/render/art/art_keys.h"
#include "engine/render/art/generators.h"
#include "engine/render/art/paint_helpers.h"

namespace engine::art {

void PaintIcons(ArtBook& book) { (void)book; }

}  // namespace engine::art
