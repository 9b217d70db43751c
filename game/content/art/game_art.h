// Every image the game draws, painted at start-up from distance shapes in one consistent look.
#pragma once

#include "engine/render/art/art_book.h"

namespace game::art {

// Paints every image of the game (deterministic: the same pixels on every run), under the keys
// of art_keys.h.
engine::art::ArtBook PaintGameArt();

}  // namespace game::art
