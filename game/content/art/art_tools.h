// The engine's drawing tools (canvas, brushes, distance shapes) as the game's painters use them:
// unqualified, inside the game's art namespace.
#pragma once

#include "engine/render/art/art_book.h"
#include "engine/render/art/canvas.h"
#include "engine/render/art/sdf.h"

namespace game::art {
using namespace engine;       // NOLINT(google-build-using-namespace): geometry and pixel types
using namespace engine::art;  // NOLINT(google-build-using-namespace): the painters extend the toolset
}  // namespace game::art
