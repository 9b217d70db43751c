// Inside engine_gfx only: an SDL surface of any pixel format as an RGBA8 Bitmap.
#pragma once

#include <optional>
#include <string>

#include "engine/render/gfx/image.h"

struct SDL_Surface;

namespace engine {

// Converts and copies `loaded`, then frees it (also on failure); nothing with `error` set when the
// conversion fails.
std::optional<Bitmap> TakeSurfaceAsBitmap(SDL_Surface* loaded, std::string& error);

}  // namespace engine
