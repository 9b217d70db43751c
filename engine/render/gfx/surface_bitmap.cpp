/*
 * Repacks a surface as a Bitmap by letting SDL convert the pixel format first and then copying the
 * rows.
 */
#include "engine/render/gfx/surface_bitmap.h"

#include <SDL.h>

#include <cstdint>
#include <cstring>

namespace engine {

std::optional<Bitmap> TakeSurfaceAsBitmap(SDL_Surface* loaded, std::string& error) {
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (rgba == nullptr) {
    error = SDL_GetError();
    return std::nullopt;
  }
  Bitmap image(rgba->w, rgba->h);
  SDL_LockSurface(rgba);
  // SDL may pad its rows, so the two pitches can differ; copying row by row leaves the padding
  // behind.
  for (int y = 0; y < rgba->h; ++y) {
    std::memcpy(image.Data() + static_cast<std::size_t>(y) * image.Pitch(),
                static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
                static_cast<std::size_t>(image.Pitch()));
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return image;
}

}  // namespace engine
